// Thumbnails and CPUs where POSIX alone can set the scene: an unprivileged user, a FIFO
// in an image's place, a linked thumbnail folder, a narrowed affinity mask.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "generator/thumbnails.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::JpegBytes;
using testing::QuadrantImage;
using testing::RunGenerator;
using testing::TempFolder;
using testing::WriteBytes;

// Root reads every file, so the run happens in a child that has become an unprivileged user.
TEST(Thumbnails, UnreadableImageIsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  TempFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  WriteBytes(folder / "locked.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "open.jpg", JpegBytes(QuadrantImage(40, 40)));
  std::filesystem::permissions(folder / "locked.jpg", std::filesystem::perms::owner_read);
  std::filesystem::permissions(folder / "open.jpg", std::filesystem::perms::all);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    auto outcome = RunGenerator(folder.path(), {"Index", "/P20"});
    bool reported = outcome.errors.find("locked.jpg") != std::string::npos;
    ::_exit(outcome.exit_code == 1 && reported ? 0 : 10 + outcome.exit_code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "Index.HTM"));
}

// A FIFO put where a listed image was must not hold the run: the child is killed by its
// alarm if it blocks.
TEST(Thumbnails, ImageSwappedForAFifoDoesNotBlock) {
  TempFolder folder;
  WriteBytes(folder / "fine.jpg", JpegBytes(QuadrantImage(40, 40)));
  ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(20);
    GatherRequest request;
    request.folder = folder.path();
    request.thumbnails = ThumbnailSettings{20, false};
    request.want_pixels = true;
    std::vector<ImageJob> jobs = {{"pipe.jpg", {}}, {"fine.jpg", {}}};
    std::vector<ImageFacts> facts;
    SystemError error;
    bool ok = GatherImages(request, jobs, &facts, &error);
    bool right = ok && !facts[0].error.empty() && facts[0].thumbnail.empty() &&
                 facts[1].error.empty() && !facts[1].thumbnail.empty();
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "blocked on the FIFO";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Folders whose thumbnail folders are links to one place share it: a run in one must not
// take the other's thumbnails for leftovers of its own.
TEST(Thumbnails, NoRunTidiesThroughALinkedThumbnailFolder) {
  TempFolder base;
  const std::filesystem::path shared = base / "shared";
  std::filesystem::create_directory(shared);
  const std::filesystem::path one = base / "one";
  const std::filesystem::path two = base / "two";
  for (const auto& folder : {one, two}) {
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory_symlink(shared, folder / "ruk_thumbs");
  }
  WriteBytes(one / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(two / "b.jpg", JpegBytes(QuadrantImage(40, 40)));
  auto run = [](const std::filesystem::path& folder) {
    auto outcome = RunGenerator(folder, {"Index", "/P30", "/R"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
  };
  run(one);
  run(two);
  EXPECT_TRUE(std::filesystem::exists(shared / "a.jpg.30.jpg"));
  run(one);
  EXPECT_TRUE(std::filesystem::exists(shared / "a.jpg.30.jpg"));
  EXPECT_TRUE(std::filesystem::exists(shared / "b.jpg.30.jpg"));
}

TEST(UsableCpus, FollowTheAffinityMask) {
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) allowed.push_back(cpu);
  }
  for (std::size_t want : {std::size_t{1}, std::size_t{2}}) {
    if (allowed.size() < want) continue;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t i = 0; i < want; ++i) CPU_SET(allowed[i], &set);
      if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(90);
      ::_exit(UsableCpus() == want ? 0 : 10 + static_cast<int>(UsableCpus()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << want << " CPUs allowed";
  }
}

}  // namespace
}  // namespace rukt::generator

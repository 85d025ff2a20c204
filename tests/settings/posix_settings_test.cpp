// The record file on POSIX: file kinds, modes and permissions, and a real full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/posix_platform.h"
#include "settings/generator_settings.h"
#include "settings/io_error.h"
#include "settings_support.h"
#include "support/temp_dir.h"

namespace rukt::settings {
namespace {

// What the real save's sync saw, and whether it fails: the fsync below stands in for the C
// library's in this test program.
struct SyncWatch {
  std::string record_path;
  int fail_with = 0;  // errno, or 0 to sync
  int calls = 0;
  std::string file_at_sync;    // the record file as it stood when the sync came
  std::string synced_content;  // what the file being synced held
};
SyncWatch* sync_watch = nullptr;

std::string ContentOf(int fd) {
  std::string content(64, '\0');
  ssize_t n = ::pread(fd, content.data(), content.size(), 0);
  content.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return content;
}

}  // namespace
}  // namespace rukt::settings

extern "C" int fsync(int fd) {
  if (auto* watch = rukt::settings::sync_watch) {
    ++watch->calls;
    std::ifstream in(watch->record_path, std::ios::binary);
    watch->file_at_sync.assign(std::istreambuf_iterator<char>(in), {});
    watch->synced_content = rukt::settings::ContentOf(fd);
    if (watch->fail_with) {
      errno = watch->fail_with;
      return -1;
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace rukt::settings {
namespace {

using namespace testing_support;

// The new record reaches the disk before it takes the old one's name: a failed sync keeps
// the old file and leaves no temporary one.
TEST(Save, TheNewRecordIsSyncedBeforeItReplacesTheOld) {
  GeneratorSettings changed = Defaults();
  changed.OutputName.Set("Changed");
  for (int fail_with : {EIO, 0}) {
    SCOPED_TRACE(fail_with);
    testing::TempDir dir;
    dir.Write("RUKT.CFG", DefaultRecord());
    platform::PosixPlatform posix;
    SyncWatch watch;
    watch.record_path = dir / "RUKT.CFG";
    watch.fail_with = fail_with;
    sync_watch = &watch;
    int code = SaveCode(posix, changed, dir / "RUKT.CFG");
    sync_watch = nullptr;
    EXPECT_EQ(watch.calls, 1);
    EXPECT_EQ(watch.synced_content, AsString(changed));
    EXPECT_EQ(watch.file_at_sync, DefaultRecord());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    if (fail_with) {
      EXPECT_EQ(code, platform::ErrorCodeFromErrno(fail_with));
      EXPECT_EQ(dir.Read("RUKT.CFG"), DefaultRecord());
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(dir.Read("RUKT.CFG"), AsString(changed));
    }
  }
}

// A real full disk: a tiny tmpfs, filled up. Needs the right to mount.
TEST(Save, RealFullDiskKeepsThePreviousFile) {
  testing::TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{dir.Path()};
  dir.Write("RUKT.CFG", DefaultRecord());
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
  }
  platform::PosixPlatform posix;
  GeneratorSettings s = Defaults();
  s.OutputName.Set("Changed");
  int code = SaveCode(posix, s, dir / "RUKT.CFG");
  EXPECT_TRUE(code == platform::kDiskFull || code == kDiskFullRecord) << code;
  EXPECT_EQ(dir.Read("RUKT.CFG"), DefaultRecord());
}

// Runs `step` in a child and gives its exit code, or -1 when it had to be stopped: a step
// that blocks (a read from a FIFO) fails the test instead of hanging the suite.
int InChild(const std::function<int()>& step) {
  pid_t pid = ::fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    ::alarm(10);
    ::_exit(step());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Entry {
  bool exists = false;
  bool link = false;
  ino_t inode = 0;
};

Entry EntryOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, S_ISLNK(st.st_mode), st.st_ino};
}

// RUKT.CFG is used only as a regular file or a link to one, and only with a write permission
// bit; anything else is refused at start and at Exit, for root as well, and stays as it was.
TEST(RecordFile, OnlyAWritableRegularFileOrALinkToOneIsUsed) {
  using Dir = testing::TempDir;
  auto link = [](const Dir& d, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (d / "RUKT.CFG").c_str()), 0);
  };
  struct Case {
    const char* what;
    std::function<void(const Dir&)> make;
    int code;  // of the load and of the save alike
  } cases[] = {
      {"fifo", [](const Dir& d) { ASSERT_EQ(::mkfifo((d / "RUKT.CFG").c_str(), 0666), 0); }, 5},
      {"link to a device", [&](const Dir& d) { link(d, "/dev/null"); }, 5},
      {"link to a fifo",
       [&](const Dir& d) {
         ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0666), 0);
         link(d, "pipe");
       },
       5},
      {"link to a folder",
       [&](const Dir& d) {
         std::filesystem::create_directory(d / "real");
         link(d, "real");
       },
       5},
      {"dangling link", [&](const Dir& d) { link(d, "gone"); }, 5},
      {"read-only file",
       [](const Dir& d) {
         d.Write("RUKT.CFG", DefaultRecord());
         ::chmod((d / "RUKT.CFG").c_str(), 0444);
       },
       5},
      {"link to a read-only file",
       [&](const Dir& d) {
         d.Write("real", DefaultRecord());
         ::chmod((d / "real").c_str(), 0444);
         link(d, "real");
       },
       5},
      {"link to a regular file",
       [&](const Dir& d) {
         d.Write("real", DefaultRecord());
         ::chmod((d / "real").c_str(), 0640);
         link(d, "real");
       },
       0},
  };
  for (const auto& c : cases) {
    Dir dir;
    c.make(dir);
    const std::string path = dir / "RUKT.CFG";
    const Entry before = EntryOf(path);
    GeneratorSettings changed = Defaults();
    changed.OutputName.Set("Changed");
    EXPECT_EQ(InChild([&] {
                platform::PosixPlatform posix;
                GeneratorSettings s = Defaults();
                return LoadCode(posix, s, path);
              }),
              c.code)
        << c.what;
    EXPECT_EQ(InChild([&] {
                platform::PosixPlatform posix;
                return SaveCode(posix, changed, path);
              }),
              c.code)
        << c.what;
    const Entry after = EntryOf(path);
    EXPECT_TRUE(after.exists == before.exists && after.link == before.link &&
                after.inode == before.inode)
        << c.what << ": the entry was replaced";
    if (c.code == 0) {
      // The save replaced the file the link leads to, with that file's mode.
      EXPECT_EQ(dir.Read("real"), AsString(changed)) << c.what;
      struct stat st;
      ASSERT_EQ(::stat((dir / "real").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
    } else if (std::filesystem::is_regular_file(dir / "real")) {
      EXPECT_EQ(dir.Read("real"), DefaultRecord()) << c.what;
    }
  }
}

TEST(RecordFile, ANewFileGetsTheUsersDefaultMode) {
  testing::TempDir dir;
  mode_t saved = ::umask(027);
  platform::PosixPlatform posix;
  int code = SaveCode(posix, Defaults(), dir / "RUKT.CFG");
  ::umask(saved);
  ASSERT_EQ(code, 0);
  struct stat st;
  ASSERT_EQ(::stat((dir / "RUKT.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Root ignores file modes, so the denied cases run in a child as an unprivileged user.
TEST(Permissions, UnreadableAndUnwritableFileAsUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  dir.Write("RUKT.CFG", DefaultRecord());
  ::chmod((dir / "RUKT.CFG").c_str(), 0600);  // owned by root: nobody may not open it
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    platform::PosixPlatform posix;
    GeneratorSettings s = Defaults();
    int load = LoadCode(posix, s, dir / "RUKT.CFG");
    int save = SaveCode(posix, s, dir / "RUKT.CFG");
    ::_exit(load == platform::kAccessDenied && save == platform::kAccessDenied ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("RUKT.CFG"), DefaultRecord());
}

// A writable RUKT.CFG in a folder the user may not write is saved in place; where the
// folder allows it the save still goes through a new file and a rename.
TEST(Permissions, WritableFileInAFolderTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  struct Case {
    const char* what;
    mode_t folder_mode;
    bool replaced;  // a new file took the old one's place
  } cases[] = {
      {"closed folder", 0755, false},
      {"open folder", 0777, true},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    ::chmod(dir.Path().c_str(), c.folder_mode);
    dir.Write("RUKT.CFG", DefaultRecord() + "tail");
    ::chmod((dir / "RUKT.CFG").c_str(), 0666);
    const Entry before = EntryOf(dir / "RUKT.CFG");
    GeneratorSettings changed = Defaults();
    changed.OutputName.Set("Changed");
    EXPECT_EQ(InChild([&] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 90;
                platform::PosixPlatform posix;
                return SaveCode(posix, changed, dir / "RUKT.CFG");
              }),
              0)
        << c.what;
    EXPECT_EQ(dir.Read("RUKT.CFG"), AsString(changed)) << c.what;
    EXPECT_EQ(EntryOf(dir / "RUKT.CFG").inode != before.inode, c.replaced) << c.what;
    struct stat st;
    ASSERT_EQ(::stat((dir / "RUKT.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << c.what;
  }
}

}  // namespace
}  // namespace rukt::settings

// ruk.exe on hostile image folders, in a child whose memory is measured or limited. Not
// built with the sanitizers, whose shadow memory defeats address-space limits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hostile_images.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::HugeTableProfile;
using testing::InterlacedPngStart;
using testing::JpegBytes;
using testing::JpegWithIccProfile;
using testing::PngHeaderOnly;
using testing::ProgressiveJpeg;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::ScreenGif;
using testing::TempFolder;
using testing::WriteBytes;
using testing::WriteSparseFile;

struct Finished {
  bool exited = false;
  int exit_code = -1;
  int signal = 0;
  long peak_kb = 0;  // maximum resident set size
  std::string errors;
};

// Runs ruk.exe in `folder`, with its address space limited to `limit_bytes` when given.
Finished RunLimited(const std::filesystem::path& folder, std::vector<std::string> args,
                    std::optional<rlim_t> limit_bytes = std::nullopt) {
  TempFolder streams;
  std::string err = (streams / "err").string();
  std::string program = RUK_EXE;
  std::vector<char*> argv = {program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || out < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(out, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(120);
    }
    if (limit_bytes) {
      rlimit limit{*limit_bytes, *limit_bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(122);
  }
  Finished finished;
  if (pid < 0) return finished;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid) {
    finished.exited = WIFEXITED(status);
    finished.exit_code = finished.exited ? WEXITSTATUS(status) : -1;
    finished.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    finished.peak_kb = usage.ru_maxrss;
  }
  finished.errors = ReadBytes(streams / "err");
  return finished;
}

TEST(MemoryLimits, FailedAllocationCostsOneImage) {
  TempFolder folder;
  // 324 MB for the whole interlaced frame: within the decode budget, beyond the address
  // space left.
  WriteBytes(folder / "big.png", InterlacedPngStart(9000, 9000));
  WriteBytes(folder / "small.jpg", JpegBytes(QuadrantImage(60, 40)));
  Finished run = RunLimited(folder.path(), {"Index", "/P20"}, rlim_t{300} << 20);
  ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.errors;
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_NE(run.errors.find("big.png: not enough memory"), std::string::npos) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(folder / "Index.HTM"));
  EXPECT_TRUE(std::filesystem::exists(folder / "ruk_thumbs" / "small.jpg.20.jpg"));
}

TEST(MemoryLimits, SparseFilesAreRefusedFromTheirHeader) {
  TempFolder folder;
  for (int i = 0; i < 4; ++i) {
    WriteSparseFile(folder / Cat("empty", i, ".png"), PngHeaderOnly(100, 100),
                    std::uintmax_t{1} << 30);
  }
  Finished run = RunLimited(folder.path(), {"Index", "/P20"});
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_LT(run.peak_kb, 200 * 1024) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(folder / "Index.HTM"));
}

// Little CMS sizes a profile's tables from what they declare; each of these would take
// half a gigabyte.
TEST(MemoryLimits, ProfilesDeclaringHugeTablesAreSkippedWithinTheBudget) {
  TempFolder folder;
  const std::string bomb = JpegWithIccProfile(HugeTableProfile());
  for (int i = 0; i < 8; ++i) WriteBytes(folder / Cat("colours", i, ".jpg"), bomb);
  WriteBytes(folder / "fine.jpg", JpegBytes(QuadrantImage(60, 40)));
  Finished run = RunLimited(folder.path(), {"Index", "/P20"});
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_LT(run.peak_kb, 200 * 1024) << run.errors;
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(run.errors.find(Cat("colours", i, ".jpg: its colour profile")), std::string::npos)
        << run.errors;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "ruk_thumbs" / "fine.jpg.20.jpg"));
}

// Pages with our mark are read a piece at a time, or only their head when they are larger
// than any page of ours: a run neither aborts within 192 MiB of address space nor grows.
TEST(MemoryLimits, HugePagesOfOursAreReadInPiecesOrNotAtAll) {
  const std::string head =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"generator\" content=\"ruk.exe 1.3.0\">\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::uintmax_t>> pages;
    std::vector<std::string> args;
  } cases[] = {
      {"a series page of 64 GiB", {{"TOUR001.HTM", std::uintmax_t{64} << 30}}, {"/t"}},
      // The thumbnail tidy reads every page of ours.
      {"two other pages of 208 MiB",
       {{"a.htm", 208 << 20}, {"b.htm", 208 << 20}},
       {"Index", "/P20"}},
  };
  for (const Case& c : cases) {
    // Within a limit an allocation that fails shows; without one, one that succeeds.
    for (std::optional<rlim_t> limit :
         {std::optional<rlim_t>{192 << 20}, std::optional<rlim_t>{}}) {
      SCOPED_TRACE(Cat(c.what, limit ? ", limited" : ""));
      TempFolder folder;
      WriteBytes(folder / "fine.jpg", JpegBytes(QuadrantImage(60, 40)));
      for (const auto& [name, size] : c.pages) WriteSparseFile(folder / name, head, size);
      Finished run = RunLimited(folder.path(), c.args, limit);
      EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.errors;
      EXPECT_EQ(run.exit_code, 0) << run.errors;
      EXPECT_LT(run.peak_kb, 100 * 1024) << run.errors;
    }
  }
}

// Every kind of bomb at once; whatever the folder holds, the run stays within bounds.
TEST(MemoryLimits, HostileFolderStaysUnderOneGigabyte) {
  TempFolder folder;
  for (int i = 0; i < 4; ++i) {
    WriteBytes(folder / Cat("progressive", i, ".jpg"), ProgressiveJpeg(39000, 39000));
  }
  for (int i = 0; i < 6; ++i)
    WriteBytes(folder / Cat("screen", i, ".gif"), ScreenGif(10000, 10000));
  for (int i = 0; i < 2; ++i) {
    WriteSparseFile(folder / Cat("sparse", i, ".png"), PngHeaderOnly(100, 100),
                    std::uintmax_t{1} << 30);
  }
  WriteBytes(folder / "fine.jpg", JpegBytes(QuadrantImage(60, 40)));
  Finished run = RunLimited(folder.path(), {"Index", "/P20"});
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_LT(run.peak_kb, 1024 * 1024) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(folder / "ruk_thumbs" / "fine.jpg.20.jpg"));
}

}  // namespace
}  // namespace rukt::generator

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/posix_platform.h"
#include "run/launch.h"
#include "support/temp_dir.h"

namespace rukt::run {
namespace {

using platform::ShowMode;

// A launch with names and the parameter text as the system takes them: their bytes.
int Launch(platform::Platform& platform, const std::string& file, const std::string& parameters,
           const std::string& folder, ShowMode show) {
  return LaunchFile(platform, platform::Path(file), platform::Path(parameters),
                    platform::Path(folder), show);
}

struct Record {
  std::string program, cwd, out;
  std::vector<std::string> args;
};

// Waits for the child's record: launches are detached, so the file is the only signal.
std::vector<Record> WaitForRecords(const std::string& path, std::size_t count) {
  std::vector<Record> records;
  for (int i = 0; i < 500; ++i) {
    records.clear();
    std::ifstream in(path);
    std::string line;
    Record current;
    while (std::getline(in, line)) {
      if (line == "end") {
        records.push_back(current);
        current = {};
      } else if (line.rfind("program=", 0) == 0) {
        current.program = line.substr(8);
      } else if (line.rfind("cwd=", 0) == 0) {
        current.cwd = line.substr(4);
      } else if (line.rfind("stdout=", 0) == 0) {
        current.out = line.substr(7);
      } else if (line.rfind("arg=", 0) == 0) {
        current.args.push_back(line.substr(4));
      }
    }
    if (records.size() >= count) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return records;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = dir_ / "record.txt";
    ::setenv("RUKT_RECORD_TO", record_.c_str(), 1);
    // A stub xdg-open early on PATH records what the desktop would open.
    std::filesystem::create_directory(dir_ / "stubs");
    std::filesystem::copy_file(ARG_RECORDER, dir_ / "stubs/xdg-open");
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir_ / "stubs") + ":" + saved_path_).c_str(), 1);
    std::filesystem::copy_file(ARG_RECORDER, dir_ / "ruk.exe");
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  testing::TempDir dir_;
  std::string record_;
  std::string saved_path_;
  platform::PosixPlatform posix_;
};

TEST_F(LaunchTest, GeneratorGetsTheWindowsSplitArgumentsHiddenInItsFolder) {
  std::string folder = dir_ / std::string(120, 'd');
  std::filesystem::create_directory(folder);
  std::string parameters = "Index \"a b\" \"q\"x ; $(touch pwned) `touch pwned2` 'x' /S2 ";
  ASSERT_EQ(Launch(posix_, dir_ / "ruk.exe", parameters, folder, ShowMode::kHide), 0);
  auto records = WaitForRecords(record_, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cwd, folder);
  EXPECT_EQ(records[0].out, "/dev/null");
  EXPECT_EQ(records[0].args,
            (std::vector<std::string>{"Index", "a b", "qx", ";", "$(touch", "pwned)", "`touch",
                                      "pwned2`", "'x'", "/S2"}));
  EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/pwned2"));
}

TEST_F(LaunchTest, EmptyFolderMeansTheCurrentDirectory) {
  testing::CwdGuard guard;
  ASSERT_EQ(posix_.SetCurrentDir(platform::Path(dir_.Path())), 0);
  ASSERT_EQ(Launch(posix_, "ruk.exe", "", "", ShowMode::kShow), 0);
  auto records = WaitForRecords(record_, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cwd, dir_.Path());
  EXPECT_TRUE(records[0].args.empty());
}

TEST_F(LaunchTest, FileBrowserAndPagesGoThroughXdgOpen) {
  std::string pics = dir_ / "My Pics";
  std::filesystem::create_directory(pics);
  std::ofstream(pics + "/Index.HTM") << "<html>";
  testing::CwdGuard guard;
  ASSERT_EQ(posix_.SetCurrentDir(platform::Path(dir_.Path())), 0);
  EXPECT_EQ(Launch(posix_, "Explorer.exe", "/S " + pics, pics, ShowMode::kShow), 0);
  auto records = WaitForRecords(record_, 1);
  EXPECT_EQ(Launch(posix_, "Explorer.exe", "/S ", "", ShowMode::kShow), 0);
  records = WaitForRecords(record_, 2);
  EXPECT_EQ(Launch(posix_, "index.htm", "", pics, ShowMode::kShow), 0);  // relative, any case
  records = WaitForRecords(record_, 3);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].args, std::vector<std::string>{pics});
  EXPECT_EQ(records[1].args, std::vector<std::string>{dir_.Path()});
  EXPECT_EQ(records[2].args, std::vector<std::string>{pics + "/Index.HTM"});
  for (const auto& r : records) EXPECT_EQ(r.program.substr(r.program.rfind('/') + 1), "xdg-open");
}

// Only a name ending in ".exe" is run, as Windows would; every other file is opened,
// whatever its execute bit says (on an NTFS or exFAT drive every file has it).
TEST_F(LaunchTest, OnlyAnExeIsRunEverythingElseIsOpened) {
  std::filesystem::create_directory(dir_ / "folder.exe");
  struct Case {
    const char* name;
    bool executable;
    bool run;  // started itself, not opened
  } cases[] = {
      {"Index.HTM", true, false},     {"Index.HTM", false, false}, {"tool", true, false},
      {"TOOL.EXE", true, true},       {"tool.Exe", true, true},    {"folder.exe", true, false},
      {"notes.exe.txt", true, false},
  };
  std::size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / c.name;
    if (!std::filesystem::is_directory(path)) {
      std::filesystem::remove(path);
      std::filesystem::copy_file(ARG_RECORDER, path);
      ::chmod(path.c_str(), c.executable ? 0755 : 0644);
    }
    ASSERT_EQ(Launch(posix_, path, "", dir_.Path(), ShowMode::kShow), 0);
    auto records = WaitForRecords(record_, ++runs);
    ASSERT_EQ(records.size(), runs);
    if (c.run) {
      EXPECT_EQ(records.back().program, path);
      EXPECT_TRUE(records.back().args.empty());
    } else {
      EXPECT_EQ(records.back().program, dir_ / "stubs/xdg-open");
      EXPECT_EQ(records.back().args, std::vector<std::string>{path});
    }
  }
  // A program that may not be run is refused, never opened instead.
  ::chmod((dir_ / "ruk.exe").c_str(), 0644);
  EXPECT_EQ(Launch(posix_, dir_ / "ruk.exe", "", dir_.Path(), ShowMode::kHide),
            platform::kAccessDenied);
}

TEST_F(LaunchTest, MissingExecutableReportsACodeAndRunsNothing) {
  EXPECT_NE(Launch(posix_, dir_ / "gone/ruk.exe", "Index ", dir_.Path(), ShowMode::kHide), 0);
  EXPECT_NE(Launch(posix_, dir_ / "ruk.exe", "", dir_ / "no-such-folder", ShowMode::kHide), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(record_));
}

// Only absolute PATH elements are searched: an empty or relative one means the folder that
// is current, and a program planted in the folder being worked on must never run.
TEST_F(LaunchTest, ProgramsComeOnlyFromAbsolutePathElements) {
  std::string pics = dir_ / "pics";
  std::filesystem::create_directories(pics + "/bin");
  std::filesystem::copy_file(ARG_RECORDER, pics + "/xdg-open");
  std::filesystem::copy_file(ARG_RECORDER, pics + "/bin/xdg-open");
  testing::CwdGuard guard;
  ASSERT_EQ(posix_.SetCurrentDir(platform::Path(pics)), 0);
  struct Case {
    std::string path;
    std::string program;  // the xdg-open that runs; empty: none
  } cases[] = {
      {":/nonexistent", ""},
      {"bin:.", ""},
      {"::bin:" + (dir_ / "stubs"), dir_ / "stubs/xdg-open"},
  };
  std::size_t runs = 0;
  for (const auto& c : cases) {
    ::setenv("PATH", c.path.c_str(), 1);
    int code = Launch(posix_, "Explorer.exe", "/S " + pics, pics, ShowMode::kShow);
    if (!c.program.empty()) ++runs;
    auto records = WaitForRecords(record_, runs);
    if (c.program.empty()) {
      EXPECT_EQ(code, platform::kFileNotFound) << c.path;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      records = WaitForRecords(record_, runs);
      EXPECT_EQ(records.size(), runs) << c.path;
    } else {
      EXPECT_EQ(code, 0) << c.path;
      ASSERT_EQ(records.size(), runs) << c.path;
      EXPECT_EQ(records.back().program, c.program) << c.path;
    }
  }
}

// The working folder and the folder the file browser opens are the entry whose name they
// are, whatever CP932 would make of it: "x¥b" and "x\\b" are two folders, as are the NFC and
// the NFD "Café".
TEST_F(LaunchTest, FoldersAreTheEntriesTheirNamesAre) {
  const std::vector<std::string> names = {
      "\xC3\x9Cn\xC3\xAF"
      "code \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x8C\xB8 \xEC\x82\xAC\xEC\xA7\x84",
      "x\xC2\xA5"
      "b",
      "x\\b",
      "Caf\xC3\xA9",
      "Cafe\xCC\x81",
      "pic\xFF"
      "s"};
  std::size_t runs = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string folder = dir_ / name;
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Launch(posix_, dir_ / "ruk.exe", "", folder, ShowMode::kHide), 0);
    auto records = WaitForRecords(record_, ++runs);
    ASSERT_EQ(records.size(), runs);
    EXPECT_EQ(records.back().cwd, folder);
    EXPECT_EQ(Launch(posix_, "Explorer.exe", "/S " + folder, folder, ShowMode::kShow), 0);
    records = WaitForRecords(record_, ++runs);
    ASSERT_EQ(records.size(), runs);
    EXPECT_EQ(records.back().args, std::vector<std::string>{folder});
  }
}

}  // namespace
}  // namespace rukt::run

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/fake_platform.h"
#include "platform/posix_platform.h"
#include "settings/generator_settings.h"
#include "settings/io_error.h"
#include "support/temp_dir.h"

namespace rukt::settings {
namespace {

const std::uint8_t kDefaultBytes[48] = {
    0x05, 0x49, 0x6E, 0x64, 0x65, 0x78, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x35,
    0x00, 0x00, 0x00, 0x01, 0x03, 0x31, 0x30, 0x30, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::string DefaultRecord() {
  return std::string(reinterpret_cast<const char*>(kDefaultBytes), 48);
}

GeneratorSettings Defaults() {
  GeneratorSettings s = ZeroSettings();
  FillDefaults(s);
  return s;
}

std::string AsString(const GeneratorSettings& s) {
  auto bytes = Bytes(s);
  return std::string(bytes.begin(), bytes.end());
}

int LoadCode(platform::Platform& platform, GeneratorSettings& s, const std::string& name) {
  try {
    Load(platform, s, name);
    return 0;
  } catch (const IOError& e) {
    return e.Code();
  }
}

int SaveCode(platform::Platform& platform, const GeneratorSettings& s, const std::string& path) {
  try {
    Save(platform, s, path);
    return 0;
  } catch (const IOError& e) {
    return e.Code();
  }
}

TEST(Record, DefaultsAreTheGoldenBytes) {
  EXPECT_EQ(AsString(Defaults()), DefaultRecord());
  GeneratorSettings s = Defaults();
  EXPECT_EQ(s.ThumbsPerRow(), 2);
  s.SetThumbsPerRow(-2);
  EXPECT_EQ(s.thumbs_per_row_bytes[0], 0xFE);
  EXPECT_EQ(s.thumbs_per_row_bytes[3], 0xFF);
  EXPECT_EQ(s.ThumbsPerRow(), -2);
}

TEST(Record, TextsWriteOnlyLengthAndTextAndCutToCapacity) {
  GeneratorSettings s = Defaults();
  s.OutputName.Set("Ab");
  const std::uint8_t expected[10] = {0x02, 0x41, 0x62, 0x64, 0x65, 0x78, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&s, expected, 10), 0);
  s.OutputName.Set("abcdefghijkl");
  EXPECT_EQ(s.OutputName.length, 9);
  EXPECT_EQ(s.OutputName.Get(), "abcdefghi");
  // Filling defaults leaves slack behind, as it must.
  s.OutputName.Set("abcdefghi");
  FillDefaults(s);
  EXPECT_EQ(std::string(s.OutputName.bytes, 9), std::string("Indexfghi"));
}

TEST(Record, LengthBeyondCapacityReadsOnlyTheField) {
  GeneratorSettings s = Defaults();
  s.RowsPerFile.length = 200;
  EXPECT_EQ(s.RowsPerFile.View().size(), 4u);
  EXPECT_EQ(s.RowsPerFile.Get(), std::string("5\0\0\0", 4));
}

struct LoadCase {
  const char* what;
  std::optional<std::string> content;  // nullopt: a folder of that name
  int code;
  std::string expected;  // the record afterwards
};

TEST(Load, FileSizesAndKinds) {
  std::string file36(36, '\x11');
  std::string after36 = file36 + DefaultRecord().substr(36);
  std::string file47(47, '\x22');
  std::string after47 = file47 + DefaultRecord().substr(47);
  std::string long_file = DefaultRecord();
  long_file[0] = 3;
  long_file += std::string(52, 'x');
  std::string first48 = long_file.substr(0, 48);
  const LoadCase cases[] = {
      {"empty", std::string(), kReadPastEnd, DefaultRecord()},
      {"36 bytes", file36, kReadPastEnd, after36},
      {"47 bytes", file47, kReadPastEnd, after47},
      {"48 bytes", first48, 0, first48},
      {"100 bytes", long_file, 0, first48},
      {"folder", std::nullopt, platform::kAccessDenied, DefaultRecord()},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    if (c.content)
      dir.Write("RUKT.CFG", *c.content);
    else
      std::filesystem::create_directory(dir / "RUKT.CFG");
    platform::PosixPlatform posix;
    GeneratorSettings s = Defaults();
    EXPECT_EQ(LoadCode(posix, s, dir / "RUKT.CFG"), c.code) << c.what;
    EXPECT_EQ(AsString(s), c.expected) << c.what;
  }
}

TEST(Load, MissingFileReportsNotFound) {
  testing::TempDir dir;
  platform::PosixPlatform posix;
  GeneratorSettings s = Defaults();
  EXPECT_EQ(LoadCode(posix, s, dir / "RUKT.CFG"), platform::kFileNotFound);
  EXPECT_EQ(LoadCode(posix, s, dir / "gone/RUKT.CFG"), platform::kPathNotFound);
}

TEST(Save, RoundTripKeepsEveryByteAndLeavesExactly48) {
  testing::TempDir dir;
  dir.Write("RUKT.CFG", std::string(100, 'z'));
  platform::PosixPlatform posix;
  GeneratorSettings s = ZeroSettings();
  for (std::size_t i = 0; i < 48; ++i)
    reinterpret_cast<std::uint8_t*>(&s)[i] = std::uint8_t(i * 7 + 3);
  s.OutputName.length = 4;  // slack after the text must survive
  ASSERT_EQ(SaveCode(posix, s, dir / "RUKT.CFG"), 0);
  EXPECT_EQ(dir.Read("RUKT.CFG"), AsString(s));
  GeneratorSettings back = Defaults();
  ASSERT_EQ(LoadCode(posix, back, dir / "RUKT.CFG"), 0);
  EXPECT_EQ(AsString(back), AsString(s));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Save, RefusalsLeaveTheOldFileWhole) {
  platform::PosixPlatform posix;
  GeneratorSettings s = Defaults();
  {
    testing::TempDir dir;
    dir.Write("RUKT.CFG", "old");
    ::chmod((dir / "RUKT.CFG").c_str(), 0444);
    EXPECT_EQ(SaveCode(posix, s, dir / "RUKT.CFG"), platform::kAccessDenied);
    EXPECT_EQ(dir.Read("RUKT.CFG"), "old");
  }
  {
    testing::TempDir dir;
    std::filesystem::create_directory(dir / "RUKT.CFG");
    EXPECT_EQ(SaveCode(posix, s, dir / "RUKT.CFG"), platform::kAccessDenied);
  }
  {
    testing::TempDir dir;
    std::string gone = dir / "start";
    EXPECT_EQ(SaveCode(posix, s, gone + "/RUKT.CFG"), platform::kPathNotFound);
  }
}

TEST(Save, FailedWritesReportAndKeepThePreviousFile) {
  GeneratorSettings s = Defaults();
  platform::FakePlatform fake;
  fake.AddFile("/start/RUKT.CFG", "previous");
  fake.FailSaveShortWrite();
  EXPECT_EQ(SaveCode(fake, s, "/start/RUKT.CFG"), kDiskFullRecord);
  fake.ClearSaveFault();
  fake.FailSaveAt(platform::SaveStep::kWrite, platform::kDiskFull);
  EXPECT_EQ(SaveCode(fake, s, "/start/RUKT.CFG"), platform::kDiskFull);
  EXPECT_EQ(fake.FileContent("/start/RUKT.CFG"), "previous");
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

TEST(ErrorBox, MessagesAndThePeriodRule) {
  struct Case {
    int code;
    std::string box;
  } cases[] = {
      {100,
       "\xCC\xA7\xB2\xD9\x82\xCC\x96\x96\x94\xF6\x88\xC8\x8D~\x82\xF0\x93\xC7\x82\xDD\x8D\x9E"
       "\x82\xDD\x82\xDC\x82\xB5\x82\xBD."},
      {5, MessageForCode(5) + "."},
      {32, "I/O \xB4\xD7\xB0 (32)"},  // ends with ")": no period
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(IOError(c.code).Message()), c.box) << c.code;
  EXPECT_EQ(ErrorBoxText("abc"), "abc.");
  EXPECT_EQ(ErrorBoxText("x/"), "x/.");
  EXPECT_EQ(ErrorBoxText("x!"), "x!");
  EXPECT_EQ(ErrorBoxText("x."), "x.");
  EXPECT_EQ(ErrorBoxText("\xB1"), "\xB1.");  // half-width katakana
  EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace rukt::settings

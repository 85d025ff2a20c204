#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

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
  std::string long_file = DefaultRecord();
  long_file[0] = 3;
  long_file += std::string(52, 'x');
  std::string first48 = long_file.substr(0, 48);
  const LoadCase cases[] = {
      {"empty", std::string(), kReadPastEnd, DefaultRecord()},
      {"36 bytes", file36, kReadPastEnd, after36},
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

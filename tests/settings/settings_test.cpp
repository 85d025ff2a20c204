#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/fake_platform.h"
#include "settings/generator_settings.h"
#include "settings/io_error.h"
#include "settings_support.h"
#include "support/system_platform.h"
#include "support/temp_dir.h"

namespace rukt::settings {
namespace {

using namespace testing_support;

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
    auto system = rukt::testing::SystemPlatform();
    GeneratorSettings s = Defaults();
    EXPECT_EQ(LoadCode(*system, s, dir / "RUKT.CFG"), c.code) << c.what;
    EXPECT_EQ(AsString(s), c.expected) << c.what;
  }
}

TEST(Load, MissingFileReportsNotFound) {
  testing::TempDir dir;
  auto system = rukt::testing::SystemPlatform();
  GeneratorSettings s = Defaults();
  EXPECT_EQ(LoadCode(*system, s, dir / "RUKT.CFG"), platform::kFileNotFound);
  EXPECT_EQ(LoadCode(*system, s, dir / "gone/RUKT.CFG"), platform::kPathNotFound);
}

TEST(Save, RoundTripKeepsEveryByteAndLeavesExactly48) {
  testing::TempDir dir;
  dir.Write("RUKT.CFG", std::string(100, 'z'));
  auto system = rukt::testing::SystemPlatform();
  GeneratorSettings s = ZeroSettings();
  for (std::size_t i = 0; i < 48; ++i)
    reinterpret_cast<std::uint8_t*>(&s)[i] = std::uint8_t(i * 7 + 3);
  s.OutputName.length = 4;  // slack after the text must survive
  ASSERT_EQ(SaveCode(*system, s, dir / "RUKT.CFG"), 0);
  EXPECT_EQ(dir.Read("RUKT.CFG"), AsString(s));
  GeneratorSettings back = Defaults();
  ASSERT_EQ(LoadCode(*system, back, dir / "RUKT.CFG"), 0);
  EXPECT_EQ(AsString(back), AsString(s));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}
TEST(Save, RefusalsLeaveTheOldFileWhole) {
  auto system = rukt::testing::SystemPlatform();
  GeneratorSettings s = Defaults();
  {
    testing::TempDir dir;
    dir.Write("RUKT.CFG", "old");
    std::filesystem::permissions(dir / "RUKT.CFG",
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(SaveCode(*system, s, dir / "RUKT.CFG"), platform::kAccessDenied);
    EXPECT_EQ(dir.Read("RUKT.CFG"), "old");
  }
  {
    testing::TempDir dir;
    std::filesystem::create_directory(dir / "RUKT.CFG");
    EXPECT_EQ(SaveCode(*system, s, dir / "RUKT.CFG"), platform::kAccessDenied);
  }
  {
    testing::TempDir dir;
    EXPECT_EQ(SaveCode(*system, s, dir / "start/RUKT.CFG"), platform::kPathNotFound);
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

// ruk.exe as the front end starts it on Linux: through the platform's ShellExecute, with the
// parameter text the run composes, an empty name box included.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "generator/listing.h"
#include "platform/posix_platform.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

bool AppearsSoon(const std::filesystem::path& page) {
  for (int i = 0; i < 400 && !std::filesystem::exists(page); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return std::filesystem::exists(page);
}

TEST(PosixLaunch, AnEmptyNameBoxWritesThePageTheWindowOpens) {
  struct Case {
    const char* parameters;
    const char* page;  // the window's primary page
  };
  const Case cases[] = {
      {" GRA /P40 /R ", ".HTM"},
      {" GRA /D2 /P40 /R /S2 ", "000.HTM"},
      {"GRA /P40 /R ", "GRA.HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    TempFolder folder;
    WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(80, 60)));
    platform::PosixPlatform platform(std::vector<platform::Path>{});
    ASSERT_EQ(
        platform.ShellExecute(platform::Path(RUK_EXE), platform::Path::FromCp932(c.parameters),
                              platform::Path(folder.path().string()), platform::ShowMode::kHide),
        platform::kOk);
    ASSERT_TRUE(AppearsSoon(folder / c.page));
    EXPECT_NE(ReadBytes(folder / c.page).find(std::string(kGeneratorMark)), std::string::npos);
  }
}

// The generator is told the folder it is started in, never one the window itself inherited.
TEST(PosixLaunch, TheGeneratorWritesInTheFolderOfItsLaunch) {
  TempFolder folder;
  TempFolder inherited;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(80, 60)));
  const std::filesystem::path wrong = inherited.path();
  testing::SetVariable("RUKT_FOLDER", &wrong);
  platform::PosixPlatform platform(std::vector<platform::Path>{});
  const int code =
      platform.ShellExecute(platform::Path(RUK_EXE), platform::Path::FromCp932("Index /P40 /R "),
                            platform::Path(folder.path().string()), platform::ShowMode::kHide);
  testing::SetVariable("RUKT_FOLDER", nullptr);
  ASSERT_EQ(code, platform::kOk);
  EXPECT_TRUE(AppearsSoon(folder / "Index.HTM"));
  EXPECT_FALSE(std::filesystem::exists(inherited / "Index.HTM"));
}

}  // namespace
}  // namespace rukt::generator

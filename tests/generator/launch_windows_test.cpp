// ruk.exe as the front end starts it on Windows: through the platform's ShellExecute, hidden,
// in a Japanese folder, with the parameter text the run composes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "generator/listing.h"
#include "platform/windows_platform.h"
#include "support.h"
#include "text/cp932.h"
#include "text/wide.h"

namespace rukt::generator {
namespace {

using testing::FindTags;
using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

std::filesystem::path ProgramFolder() {
  wchar_t self[MAX_PATH];
  EXPECT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  return std::filesystem::path(self).parent_path();
}

std::string Cp932(std::string_view utf8) { return *text::FromUTF8(utf8); }

TEST(WindowsLaunch, TheGeneratorRunsInTheJapaneseFolderWithTheWholeName) {
  TempFolder base;
  // "写真 ソフト": a blank inside, and a character whose trail byte is that of "\".
  const std::string folder_name = "写真 ソフト";
  std::filesystem::path folder = base / folder_name;
  std::filesystem::create_directory(folder);
  WriteBytes(folder / PathOfUtf8("表.jpg"), JpegBytes(QuadrantImage(80, 60)));
  WriteBytes(folder / "b.txt", "b");

  platform::WindowsPlatform platform;
  const platform::Path program((ProgramFolder() / L"ruk.exe").wstring());
  // As the run composes it: NAME in quotes when it holds a blank.
  const std::string parameters = Cp932("\"索引 一\" /P100 /M /R /L /S2 /C");
  ASSERT_EQ(platform.ShellExecute(program, platform::Path::FromCp932(parameters),
                                  platform::Path(folder.wstring()), platform::ShowMode::kHide),
            platform::kOk);

  // The page is renamed into place whole, so once it is there it is done.
  std::filesystem::path page = folder / PathOfUtf8("索引 一.HTM");
  for (int i = 0; i < 400 && !std::filesystem::exists(page); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(page));
  std::string html = ReadBytes(page);
  EXPECT_NE(html.find(std::string(kGeneratorMark)), std::string::npos);
  EXPECT_NE(html.find("<title>" + folder_name + "</title>"), std::string::npos) << html;
  auto images = FindTags(html, "img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Get("alt"), "表.jpg");
  EXPECT_TRUE(
      std::filesystem::exists(folder / PathOfUtf8(testing::PercentDecode(images[0].Get("src")))));
  EXPECT_FALSE(std::filesystem::exists(base / "索引 一.HTM"));
}

// An empty name box: the line starts with a blank, and the page is the one the window opens.
TEST(WindowsLaunch, AnEmptyNameBoxWritesThePageTheWindowOpens) {
  TempFolder folder;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(80, 60)));
  platform::WindowsPlatform platform;
  const platform::Path program((ProgramFolder() / L"ruk.exe").wstring());
  ASSERT_EQ(
      platform.ShellExecute(program, platform::Path::FromCp932(" GRA /P40 /R "),
                            platform::Path(folder.path().wstring()), platform::ShowMode::kHide),
      platform::kOk);
  std::filesystem::path page = folder / ".HTM";
  for (int i = 0; i < 400 && !std::filesystem::exists(page); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(std::filesystem::exists(page));
  EXPECT_FALSE(std::filesystem::exists(folder / "GRA.HTM"));
  // The text was ours for that one launch only.
  EXPECT_EQ(GetEnvironmentVariableW(L"RUKT_PARAMETERS", nullptr, 0), 0u);
}

}  // namespace
}  // namespace rukt::generator

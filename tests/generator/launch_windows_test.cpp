// ruk.exe as the front end starts it on Windows: through the platform's ShellExecute, hidden,
// in a Japanese folder, with the parameter text the run composes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

// A folder past MAX_PATH, made through \\?\ as the system needs without its long-path
// setting, started in as the window starts a run: the pages are there and nowhere else.
TEST(WindowsLaunch, AFolderPastMaxPathGetsItsPagesThereAndNowhereElse) {
  TempFolder base;
  std::wstring folder = base.path().wstring();
  for (int i = 0; folder.size() < 300; ++i) {
    folder += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + i)) + L"写真";
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << ::GetLastError();
  }
  const std::filesystem::path long_form = L"\\\\?\\" + folder;
  WriteBytes(long_form / L"p.jpg", JpegBytes(QuadrantImage(80, 60)));
  wchar_t windows[MAX_PATH];
  ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::filesystem::path start = std::filesystem::current_path();
  for (const std::filesystem::path& elsewhere : {std::filesystem::path(windows), start}) {
    std::filesystem::remove(elsewhere / "Index.HTM");
  }

  platform::WindowsPlatform platform;
  const platform::Path program((ProgramFolder() / L"ruk.exe").wstring());
  std::unique_ptr<platform::Process> process;
  ASSERT_EQ(
      platform.ShellExecuteWatched(program, platform::Path::FromCp932("Index /P40 /R "),
                                   platform::Path(folder), platform::ShowMode::kHide, &process),
      platform::kOk);
  ASSERT_TRUE(process);
  std::string channel;
  std::optional<platform::ProcessEnd> end;
  for (int i = 0; i < 1000 && !(end = process->Ended()); ++i) {
    channel += process->ReadChannel();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int i = 0; i < 200 && !process->ChannelClosed(); ++i) {
    channel += process->ReadChannel();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->code, 0) << channel;
  EXPECT_NE(channel.find("end 0\n"), std::string::npos) << channel;
  EXPECT_TRUE(std::filesystem::exists(long_form / L"Index.HTM"));
  for (const std::filesystem::path& elsewhere : {std::filesystem::path(windows), start}) {
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "Index.HTM")) << elsewhere;
  }
  for (std::filesystem::path above = std::filesystem::path(folder).parent_path();
       above != base.path().parent_path(); above = above.parent_path()) {
    EXPECT_FALSE(std::filesystem::exists(L"\\\\?\\" + (above / "Index.HTM").wstring())) << above;
  }
  EXPECT_EQ(GetEnvironmentVariableW(L"RUKT_FOLDER", nullptr, 0), 0u);
}

// Both programs take names past MAX_PATH where the system's setting allows them.
TEST(WindowsLaunch, BothProgramsDeclareLongPathAware) {
  for (const wchar_t* name : {L"ruk.exe", L"rukt.exe"}) {
    SCOPED_TRACE(text::Utf8FromWide(name));
    HMODULE module = ::LoadLibraryExW((ProgramFolder() / name).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module) << ::GetLastError();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const std::string manifest(static_cast<const char*>(::LockResource(loaded)),
                               ::SizeofResource(module, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos)
        << manifest;
    ::FreeLibrary(module);
  }
}

}  // namespace
}  // namespace rukt::generator

// The window over the real Windows platform: what a user's folder can hold that the window
// must refuse, each reported with the system's code and leaving RUKT.CFG as it was.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "form_fixture.h"
#include "platform/windows_platform.h"
#include "settings/io_error.h"
#include "support/temp_dir.h"
#include "text/wide.h"

namespace rukt::ui::testing {
namespace {

namespace fs = std::filesystem;

// A start folder as a user's profile may name it: what CP932 cannot hold.
const std::wstring kProfile = L"Jos\xE9 \xC0AC\xC9C4";  // José 사진

std::string Box(int code) { return settings::ErrorBoxText(settings::IOError(code).Message()); }

// A start folder named with what CP932 cannot hold, holding the generator, made current for
// the window.
class WindowsWindowTest : public ::testing::Test {
 protected:
  WindowsWindowTest() {
    folder_ = rukt::testing::NewTempFolder(kProfile);
    EXPECT_FALSE(folder_.empty());
    std::ofstream(folder_ / L"ruk.exe", std::ios::binary) << "x";
    saved_ = fs::current_path();
    EXPECT_EQ(system_->SetCurrentDir(Start()), platform::kOk);
  }
  ~WindowsWindowTest() override {
    form_.reset();
    system_->CloseProbe();
    std::error_code ignored;
    fs::current_path(saved_, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder_, ignored);
  }

  platform::Path Start() const { return platform::Path(folder_.wstring()); }
  fs::path Wide(const std::string& name) const { return folder_ / text::WideFromUtf8(name); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Wide(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Wide(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TForm1& Create() {
    form_ = std::make_unique<TForm1>(FormServices{*system_, dialogs_, help_, metrics_, runs_,
                                                  kTitle, platform::Path::FromUtf8(kHelpFile)});
    form_->RunCreate();
    return *form_;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& call : dialogs_.calls) texts.push_back(call.text);
    return texts;
  }

  fs::path folder_;
  fs::path saved_;
  std::unique_ptr<platform::WindowsPlatform> system_ =
      std::make_unique<platform::WindowsPlatform>(std::vector<platform::Path>{});
  widgets::ScriptedDialogs dialogs_;
  RecordingHelp help_;
  widgets::FixedMetrics metrics_;
  widgets::RecordingRunDisplay runs_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(WindowsWindowTest, ARecordFileThatCannotBeReadStopsCreationWithTheSystemsCode) {
  struct Case {
    const char* what;
    std::function<void()> make;
    int code;
  };
  HANDLE locker = INVALID_HANDLE_VALUE;
  const std::string record = RecordFile(Defaults());
  const Case cases[] = {
      {"short", [&] { Write("RUKT.CFG", record.substr(0, 36)); }, settings::kReadPastEnd},
      {"a folder", [&] { fs::create_directory(Wide("RUKT.CFG")); }, platform::kAccessDenied},
      {"read-only",
       [&] {
         Write("RUKT.CFG", record);
         SetFileAttributesW(Wide("RUKT.CFG").c_str(), FILE_ATTRIBUTE_READONLY);
       },
       platform::kAccessDenied},
      {"locked by another program",
       [&] {
         Write("RUKT.CFG", record);
         locker = CreateFileW(Wide("RUKT.CFG").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       platform::kSharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    dialogs_ = widgets::ScriptedDialogs();
    TForm1& window = Create();
    EXPECT_EQ(Messages(), std::vector<std::string>{Box(c.code)});
    EXPECT_EQ(window.State().StartFolder, Start().Join(platform::Path(), '\\'));
    EXPECT_FALSE(window.IsClosed());
    if (locker != INVALID_HANDLE_VALUE) CloseHandle(locker);
    locker = INVALID_HANDLE_VALUE;
    form_.reset();
    SetFileAttributesW(Wide("RUKT.CFG").c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(Wide("RUKT.CFG"), ignored);
  }
}

TEST_F(WindowsWindowTest, AMissingTargetFolderIsReportedAndTheListStaysInTheStartFolder) {
  system_ = std::make_unique<platform::WindowsPlatform>(
      std::vector<platform::Path>{Start().Join(platform::Path(L"missing\\pics"), '\\')});
  ASSERT_EQ(system_->SetCurrentDir(Start()), platform::kOk);
  TForm1& window = Create();
  EXPECT_EQ(Messages(), std::vector<std::string>{Box(platform::kPathNotFound)});
  EXPECT_EQ(window.DirectoryListBox1->Folder(), Start());
  EXPECT_EQ(system_->GetCurrentDir(), Start());
}

TEST_F(WindowsWindowTest, AFailedSaveAtExitKeepsTheOldFileAndTheWindow) {
  auto old_record = Defaults();
  old_record.OutputName.Set("Old");
  Write("RUKT.CFG", RecordFile(old_record));
  TForm1& window = Create();
  ASSERT_TRUE(dialogs_.calls.empty());
  window.Edit1->UserSetText("New");

  // Read-only: refused before anything is written.
  SetFileAttributesW(Wide("RUKT.CFG").c_str(), FILE_ATTRIBUTE_READONLY);
  window.OK->Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{Box(platform::kAccessDenied)});
  EXPECT_FALSE(window.IsClosed());
  SetFileAttributesW(Wide("RUKT.CFG").c_str(), FILE_ATTRIBUTE_NORMAL);

  // Held open by another program that lets it be neither replaced nor written: the last
  // step fails.
  HANDLE holder = CreateFileW(Wide("RUKT.CFG").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  dialogs_.calls.clear();
  window.OK->Click();
  CloseHandle(holder);
  EXPECT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_FALSE(window.IsClosed());
  EXPECT_EQ(Read("RUKT.CFG"), RecordFile(old_record));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2)
      << "no temporary file is left";

  window.OK->Click();
  EXPECT_TRUE(window.IsClosed());
  EXPECT_EQ(Read("RUKT.CFG").substr(0, 4), "\x03New");
}

// Each row enters the folder it shows, whatever its name: what CP932 cannot hold, names that
// differ only in normalisation, and one differing only in case from the start folder's.
TEST_F(WindowsWindowTest, EveryRowEntersTheFolderItShows) {
  const std::vector<std::wstring> names = {L"x\U0001F600",
                                           L"\xDCn\xEF"
                                           L"code \x5199\x771F \U0001F338 \xC0AC\xC9C4",
                                           L"Caf\xE9", L"Cafe\x301"};
  for (const auto& name : names) ASSERT_TRUE(fs::create_directory(folder_ / name));
  TForm1& window = Create();
  auto& list = *window.DirectoryListBox1;
  const fs::path working = fs::current_path();
  for (const auto& name : names) {
    SCOPED_TRACE(text::Utf8FromWide(name));
    const platform::Path folder = Start().Join(platform::Path(name), '\\');
    int row = -1;
    for (std::size_t i = 0; i < list.Rows().size(); ++i)
      if (list.Rows()[i].label == text::Utf8FromWide(name)) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.Rows()[static_cast<std::size_t>(row)].path, folder);
    list.SelectRow(row);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_EQ(list.Folder(), folder);
    // Held as a path: a working directory there would lock the folder.
    EXPECT_EQ(fs::current_path(), working);
    EXPECT_TRUE(window.Label2->ShowsName());
    list.SetFolder(Start());
  }
}

}  // namespace
}  // namespace rukt::ui::testing

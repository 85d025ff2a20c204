// Faults a user can run into while the window is open: every save failure shows the error
// box, keeps the previous RUKT.CFG and leaves the window open for another Exit; folders
// that vanish or cannot be entered are reported and change nothing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "form_fixture.h"
#include "platform/posix_platform.h"
#include "settings/io_error.h"
#include "support/temp_dir.h"

namespace rukt::ui::testing {
namespace {

using platform::SaveStep;

std::string LastMessage(const widgets::ScriptedDialogs& dialogs) {
  return dialogs.calls.empty() ? std::string() : dialogs.calls.back().text;
}

class FaultTest : public FormTest {};

TEST_F(FaultTest, SaveFailingAtEveryStepKeepsTheOldFileAndTheWindow) {
  struct Case {
    const char* what;
    std::function<void(platform::FakePlatform&)> fault;
    int code;
  } cases[] = {
      {"create", [](auto& p) { p.FailSaveAt(SaveStep::kCreate, platform::kAccessDenied); }, 5},
      {"short write", [](auto& p) { p.FailSaveShortWrite(); }, settings::kDiskFullRecord},
      {"write error", [](auto& p) { p.FailSaveAt(SaveStep::kWrite, platform::kDiskFull); }, 112},
      {"flush", [](auto& p) { p.FailSaveAt(SaveStep::kFlush, 1117); }, 1117},
      {"rename", [](auto& p) { p.FailSaveAt(SaveStep::kRename, platform::kAccessDenied); }, 5},
  };
  for (const auto& c : cases) {
    platform.ClearSaveFault();
    auto record = Defaults();
    record.OutputName.Set("Old");
    Create(record);
    form->Edit1->UserSetText("New");
    c.fault(platform);
    dialogs.calls.clear();
    form->OK->Click();
    EXPECT_EQ(LastMessage(dialogs), settings::ErrorBoxText(settings::MessageForCode(c.code)))
        << c.what;
    EXPECT_FALSE(form->IsClosed()) << c.what;
    EXPECT_EQ(platform.FileContent("/start/RUKT.CFG"), RecordFile(record)) << c.what;
    // The fault is gone: Exit again saves what the window holds and closes.
    platform.ClearSaveFault();
    form->OK->Click();
    EXPECT_TRUE(form->IsClosed()) << c.what;
    EXPECT_EQ(platform.FileContent("/start/RUKT.CFG")->substr(0, 4), "\x03New") << c.what;
  }
}

TEST_F(FaultTest, StartFolderRemovedOrConfigReplacedByAFolderWhileTheWindowRuns) {
  Create();
  platform.Remove("/start");
  form->OK->Click();
  EXPECT_EQ(LastMessage(dialogs), settings::ErrorBoxText(settings::MessageForCode(3)));
  EXPECT_FALSE(form->IsClosed());

  platform.AddFolder("/start/RUKT.CFG");
  form->OK->Click();
  EXPECT_EQ(LastMessage(dialogs), settings::ErrorBoxText(settings::MessageForCode(5)));
  EXPECT_FALSE(form->IsClosed());
}

TEST_F(FaultTest, TargetFolderRemovedBeforeStartStillOffersTheFollowUps) {
  platform.AddFolder("/pics");
  platform.SetArguments({"/pics"});
  platform.SetLaunchResult(platform::kPathNotFound);  // what launching into a missing folder gives
  Create();
  platform.Remove("/pics");
  dialogs.answers.push_back(widgets::Answer::kNo);
  form->Start->Click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].text, "Index /P100 /M /R /L /S2 /C ");
  EXPECT_TRUE(form->BitBtn2->Enabled());
  EXPECT_FALSE(form->IsClosed());
}

// The real file system: a symbolic-link loop leads back to where it points, and a folder the
// user may not enter is reported (as an unprivileged user: root enters everything).
TEST(RealFolders, LinkLoopAndClosedFolderInTheFolderList) {
  rukt::testing::TempDir dir;
  rukt::testing::CwdGuard guard;
  std::filesystem::create_directories(dir / "top/closed");
  std::filesystem::create_directory_symlink("..", dir / "top/loop");
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod((dir / "top").c_str(), 0755);
  ::chmod((dir / "top/closed").c_str(), 0700);
  auto run = [&] {
    platform::PosixPlatform posix;
    widgets::ScriptedDialogs dialogs;
    RecordingHelp help;
    widgets::FixedMetrics metrics;
    if (posix.SetCurrentDir(dir / "top") != 0) return 10;
    TForm1 form(FormServices{posix, dialogs, help, metrics, kTitle, kHelpFile});
    form.RunCreate();
    auto& list = *form.DirectoryListBox1;
    auto row_of = [&](const std::string& name) {
      for (std::size_t i = 0; i < list.Rows().size(); ++i)
        if (list.Rows()[i].label == name) return static_cast<int>(i);
      return -1;
    };
    int loop = row_of("loop");
    if (loop < 0 || row_of("closed") < 0) return 11;
    list.SelectRow(loop);
    // The system reports the folder the link leads to, so the loop never grows deeper.
    if (list.Folder() != dir.Path()) return 12;
    list.SetFolder(dir / "top");
    dialogs.calls.clear();
    list.SelectRow(row_of("closed"));
    bool denied = !dialogs.calls.empty() &&
                  dialogs.calls.back().text == settings::ErrorBoxText(settings::MessageForCode(5));
    if (::geteuid() == 0) return 0;  // root enters every folder
    return denied && list.Folder() == dir / "top" ? 0 : 13;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(run(), 0);
    return;
  }
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::_exit(run());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rukt::ui::testing

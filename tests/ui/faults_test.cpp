// Faults a user can run into while the window is open: every save failure shows the error
// box, keeps the previous RUKT.CFG and leaves the window open for another Exit; folders
// that vanish or cannot be entered are reported and change nothing.
#include "form_fixture.h"
#include "settings/io_error.h"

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
  platform.SetLaunchResult(platform::kInvalidDirectory);  // launching into a missing folder
  Create();
  platform.Remove("/pics");
  dialogs.answers.push_back(widgets::Answer::kNo);
  form->Start->Click();
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[0].text, "Index /P100 /M /R /L /S2 /C ");
  EXPECT_TRUE(form->BitBtn2->Enabled());
  // ページを作成できませんでした。 ruk.exe を起動できませんでした（フォルダ /pics を開けません）。
  EXPECT_EQ(dialogs.calls[2].text,
            "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
            "\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n\nruk.exe \x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82"
            "\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x69\x83\x74\x83\x48\x83\x8b"
            "\x83\x5f /pics \x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x6a\x81\x42");
  EXPECT_EQ(dialogs.calls[2].icon, widgets::DialogIcon::kStop);
  EXPECT_FALSE(form->IsClosed());
}

}  // namespace
}  // namespace rukt::ui::testing

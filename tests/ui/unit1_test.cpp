// Window creation, the run sequence, the folder list, help, the result view, the hidden
// icon and leaving the window.
#include "ui/unit1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "settings/io_error.h"
#include "support/path_forms.h"

namespace rukt::ui::testing {
namespace {

using platform::FakePlatform;
using platform::ShowMode;
using widgets::Answer;
using widgets::DialogIcon;
using Call = widgets::ScriptedDialogs::Call;
using CallKind = widgets::ScriptedDialogs::CallKind;
using Trace = std::vector<std::string>;

// RUK.EXE がありません！ RUK.EXE と同じフォルダにインストールして下さい。
const char* const kGeneratorMissing =
    "RUK.EXE \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x49 RUK.EXE "
    "\x82\xc6\x93\xaf\x82\xb6\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9\x83\x43\x83\x93\x83\x58"
    "\x83\x67\x81\x5b\x83\x8b\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42";
// ﾌｧｲﾙの末尾以降を読み込みました.
const char* const kReadPastEndBox =
    "\xcc\xa7\xb2\xd9\x82\xcc\x96\x96\x94\xf6\x88\xc8\x8d\x7e\x82\xf0\x93\xc7\x82\xdd\x8d\x9e"
    "\x82\xdd\x82\xdc\x82\xb5\x82\xbd.";

const Call kOverwrite = {CallKind::kAsk,
                         // 同名のファイルがあるかもしれません。それでも実行しますか？
                         "\x93\xaf\x96\xbc\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0"
                         "\x82\xe9\x82\xa9\x82\xe0\x82\xb5\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81\x42"
                         "\x82\xbb\x82\xea\x82\xc5\x82\xe0\x8e\xc0\x8d\x73\x82\xb5\x82\xdc\x82\xb7"
                         "\x82\xa9\x81\x48",
                         "\x8c\x78\x8d\x90",  // 警告
                         DialogIcon::kExclamation};
const Call kOpenFolder = {CallKind::kAsk,
                          // 対象フォルダを開きますか？
                          "\x91\xce\x8f\xdb\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x8a\x4a\x82\xab"
                          "\x82\xdc\x82\xb7\x82\xa9\x81\x48",
                          "\x8a\x6d\x94\x46",  // 確認
                          DialogIcon::kQuestion};

Call ParameterMessage(const std::string& line) {
  return {CallKind::kMessage, line, kTitle, DialogIcon::kNone};
}
Call ErrorBox(const std::string& text) {
  return {CallKind::kMessage, text, kTitle, DialogIcon::kStop};
}

struct Launch {
  std::string file, parameters, folder;
  ShowMode show;
  bool operator==(const Launch&) const = default;
};

std::vector<Launch> Launches(const FakePlatform& platform) {
  std::vector<Launch> launches;
  for (const auto& l : platform.Launches())
    launches.push_back({l.file, l.parameters, l.folder, l.show});
  return launches;
}

void PrintTo(const Launch& l, std::ostream* os) {
  *os << "{" << l.file << ", \"" << l.parameters << "\", " << l.folder << ", "
      << static_cast<int>(l.show) << "}";
}

// ---- Creation ----

class CreationTest : public FormTest {};

TEST_F(CreationTest, StartFolderGetsOneDelimiterUnlessItEndsWithOne) {
  struct Case {
    const char* working_directory;
    const char* start_folder;
  };
  const Case cases[] = {
      {"/start", "/start/"},
      {"/", "/"},
      {"/tools/ソ", "/tools/ソ/"},  // its name is the system's, never CP932 with a 5C byte
  };
  for (const auto& form : rukt::testing::kPathForms) {
    auto n = [&](const std::string& path) { return rukt::testing::InForm(form, path); };
    platform = FakePlatform(form.delimiter, form.root);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.working_directory) + " " + form.name);
      platform.AddFolder(n(c.working_directory));
      platform.AddFile(
          n(std::string(c.working_directory) + (c.working_directory[1] ? "/" : "") + "RUK.EXE"));
      ASSERT_EQ(platform.SetCurrentDir(n(c.working_directory)), 0);
      const std::size_t before = platform.Probes().size();
      TForm1& window = Create();
      EXPECT_EQ(window.State().StartFolder, n(c.start_folder));
      ASSERT_EQ(platform.Probes().size(), before + 2);
      EXPECT_EQ(platform.Probes()[before], "RUK.EXE");
      EXPECT_EQ(platform.Probes()[before + 1], n(c.start_folder) + "RUKT.CFG");
      EXPECT_TRUE(dialogs.calls.empty());
    }
  }
}

TEST_F(CreationTest, MissingGeneratorIsNoticedFirstAndTheSettingsAreStillRead) {
  platform.Remove("/start/ruk.exe");
  settings::GeneratorSettings record = Defaults();
  record.OutputName.Set("Pics");
  TForm1& window = Create(record);
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.front(),
            (Call{CallKind::kMessage, kGeneratorMissing, kTitle, DialogIcon::kNone}));
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(platform.Probes().front(), "RUK.EXE");
  EXPECT_EQ(window.Edit1->Text(), "Pics");
}

TEST_F(CreationTest, AFolderNamedLikeTheGeneratorCountsAsPresent) {
  platform.Remove("/start/ruk.exe");
  platform.AddFolder("/start/RUK.EXE");
  Create();
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(CreationTest, ShortConfigStopsCreationBeforeTheCommandLine) {
  platform.AddFolder("/data");
  platform.SetArguments({"/data"});
  settings::GeneratorSettings record = Defaults();
  record.OutputName.Set("Short");
  platform.AddFile("/start/RUKT.CFG", RecordFile(record).substr(0, 36));
  TForm1& window = Create();

  EXPECT_EQ(dialogs.calls, std::vector<Call>{ErrorBox(kReadPastEndBox)});
  EXPECT_EQ(window.State().TargetFolder, "");
  EXPECT_EQ(window.State().Settings.OutputName.Get(), "Short");
  EXPECT_EQ(trace, Trace{"FormCreate"});
  // The controls as designed, and the window usable.
  ExpectStates(window, {{"Edit1", "Index", true},
                        {"CheckBox3", "-", true},
                        {"CheckBox6", "x", true},
                        {"Edit3", nullptr, false}});
  EXPECT_EQ(window.FocusedControl(), window.DriveComboBox1);
  window.CheckBox3->Click();
  EXPECT_TRUE(window.Edit3->Enabled());
}

TEST_F(CreationTest, CommandLineFolderBecomesTheListsFolder) {
  platform.AddFolder("/data/My Pics");
  platform.SetArguments({"/data/My Pics", "ignored"});
  TForm1& window = Create();
  EXPECT_EQ(window.State().TargetFolder, "/data/My Pics");
  EXPECT_EQ(platform.GetCurrentDir(), "/data/My Pics");
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/data/My Pics");
  EXPECT_EQ(window.State().StartFolder, "/start/");
  EXPECT_EQ(window.FocusedControl(), window.DriveComboBox1);
}

// The launcher's first folder moves the list as a click would, and never becomes the
// folder Start is bound to: the user can still pick another one.
TEST_F(CreationTest, FirstFolderMovesTheListButLeavesItFreeToChoose) {
  platform.AddFolder("/home/u/Pictures/trip");
  platform.AddFolder("/home/u/other");
  Build().SetFirstFolder(platform::Path::FromUtf8("/home/u/Pictures"));
  form->RunCreate();
  TForm1& window = *form;
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(window.State().StartFolder, "/start/");
  EXPECT_EQ(window.State().TargetFolder, "");
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/home/u/Pictures");
  EXPECT_EQ(platform.GetCurrentDir(), "/home/u/Pictures");
  EXPECT_EQ(window.FocusedControl(), window.DriveComboBox1);
  window.DirectoryListBox1->SetFolder(platform::Path::FromUtf8("/home/u/other"));
  EXPECT_EQ(platform.GetCurrentDir(), "/home/u/other");
  // RUKT.CFG still belongs to the start folder.
  window.OK->Click();
  EXPECT_EQ(platform.FileContent("/start/RUKT.CFG"), RecordFile(Defaults()));
}

TEST_F(CreationTest, FirstFolderGivesWayAndNeverComplains) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string first;
    std::string expected_folder;
  };
  const Case cases[] = {
      {"a command-line folder wins", {"/data"}, "/home/u/Pictures", "/data"},
      {"a folder that is not there", {}, "/home/u/gone", "/start"},
      {"a folder that may not be entered", {}, "/home/u/locked", "/start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.AddFolder("/data");
    platform.AddFolder("/home/u/Pictures");
    platform.AddFolder("/home/u/locked");
    platform.DenyEnter("/home/u/locked");
    platform.SetCurrentDir("/start");
    platform.SetArguments(c.arguments);
    dialogs.calls.clear();
    Build().SetFirstFolder(platform::Path::FromUtf8(c.first));
    form->RunCreate();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form->DirectoryListBox1->Folder(), c.expected_folder);
    EXPECT_EQ(platform.GetCurrentDir(), c.expected_folder);
  }
}

// A mistyped command-line folder must not cost the user the saved settings.
TEST_F(CreationTest, MissingCommandLineFolderIsReportedAndTheLoadGoesOn) {
  settings::GeneratorSettings record = Defaults();
  record.Titles = 1;
  record.ImageInfo = 1;
  record.DateMode = 'j';
  record.SetThumbsPerRow(4);
  record.FileTypeCode.Set("mp3");
  WriteConfig(record);
  platform.SetArguments({"/nowhere/pics"});
  TForm1& window = Create();

  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].icon, DialogIcon::kStop);
  EXPECT_EQ(dialogs.calls[0].caption, kTitle);
  EXPECT_EQ(dialogs.calls[0].text,
            settings::ErrorBoxText(settings::IOError(platform::kPathNotFound).Message()));
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/start");
  EXPECT_EQ(platform.GetCurrentDir(), "/start");
  EXPECT_EQ(window.State().TargetFolder, "/nowhere/pics");
  ExpectStates(window, {{"CheckBox8", "x", true},
                        {"CheckBox5", "x", true},
                        {"CheckBox6", "x", true},
                        {"CheckBox7", "x", true},
                        {"Edit5", "4", true},
                        {"RadioGroup3", "3", true},
                        {"Label9", "", true},
                        {"Edit2", "mp3", true}});

  window.OK->Click();
  EXPECT_TRUE(window.IsClosed());
  EXPECT_EQ(platform.FileContent("/start/RUKT.CFG"), RecordFile(record));
}

// ---- Leaving ----

class LeavingTest : public FormTest {};

TEST_F(LeavingTest, ExitThatCannotSaveShowsTheErrorAndStays) {
  TForm1& window = Create(Defaults());
  platform.SetReadOnly("/start/RUKT.CFG");
  window.CheckBox2->Click();
  trace.clear();
  window.OK->Click();
  // ﾌｧｲﾙへのｱｸｾｽが拒否されました.
  EXPECT_EQ(dialogs.calls, std::vector<Call>{ErrorBox(
                               "\xcc\xa7\xb2\xd9\x82\xd6\x82\xcc\xb1\xb8\xbe\xbd\x82\xaa\x8b\x91"
                               "\x94\xdb\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd.")});
  EXPECT_FALSE(window.IsClosed());
  EXPECT_EQ(trace, Trace{"OKClick"});
  EXPECT_EQ(window.State().Settings.Centering, 0);  // stored in memory all the same
  EXPECT_EQ(platform.FileContent("/start/RUKT.CFG"), RecordFile(Defaults()));
}

TEST_F(LeavingTest, ClosingOtherwiseSavesNothingAndEndsTheProbe) {
  platform.AddFile("/start/RUKT.CFG", RecordFile(Defaults()));
  TForm1& window = Create();
  ASSERT_TRUE(platform.ProbeOpen());  // RUKT.CFG was found
  window.CheckBox2->Click();
  trace.clear();
  window.Close();
  EXPECT_EQ(trace, Trace{"FormClose"});
  EXPECT_FALSE(platform.ProbeOpen());
  EXPECT_EQ(platform.SaveAttempts(), 0);
  EXPECT_TRUE(window.IsClosed());
}

// ---- Run sequence ----

class RunTest : public FormTest {
 protected:
  std::vector<Call> Asked(std::size_t from) const {
    return std::vector<Call>(dialogs.calls.begin() + static_cast<long>(from), dialogs.calls.end());
  }
};

constexpr const char* kDefaultLine = "Index /P100 /M /R /L /S2 /C ";

TEST_F(RunTest, Sequences) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;  // files, or folders when ending in "/"
    void (*change)(settings::GeneratorSettings&);
    std::string target;  // the command-line folder
    bool bit_btn2_before;
    std::vector<Answer> answers;
    std::vector<Call> asked;
    std::vector<Launch> launches;
    bool bit_btn2_after;
  };
  auto none = [](settings::GeneratorSettings&) {};
  const Launch generator = {"/start/ruk.exe", kDefaultLine, "", ShowMode::kHide};
  const Case cases[] = {
      {"existing page, run declined",
       {"/start/Index.HTM"},
       none,
       "",
       false,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {},
       false},
      {"existing page, run accepted",
       {"/start/index.htm"},
       none,
       "",
       false,
       {Answer::kYes, Answer::kNo},
       {kOverwrite, ParameterMessage(kDefaultLine), kOpenFolder},
       {generator},
       true},
      {"close box of the overwrite question runs",
       {"/start/Index.HTM"},
       none,
       "",
       false,
       {Answer::kClosed, Answer::kClosed},
       {kOverwrite, ParameterMessage(kDefaultLine), kOpenFolder},
       {generator},
       true},
      {"a folder named like the page counts",
       {"/start/Index.HTM/"},
       none,
       "",
       false,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {},
       false},
      {"star form ignores a ring page",
       {"/start/TOUR000.HTM", "/start/Inde000.HTM"},
       none,
       "",
       false,
       {Answer::kNo},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {generator},
       true},
      {"ring form asks about its tour page",
       {"/start/Index.HTM", "/start/TOUR000.HTM"},
       [](settings::GeneratorSettings& s) { s.StarLinks = 0; },
       "",
       false,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {},
       false},
      {"split pages ask about the first split page",
       {"/start/Index.HTM", "/start/Inde000.HTM"},
       [](settings::GeneratorSettings& s) {
         s.SplitFiles = 1;
         s.FileTypeCode.Set("GRA");
       },
       "",
       false,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {},
       false},
      {"first run declined, auto-open has no run to show",
       {"/start/Index.HTM"},
       [](settings::GeneratorSettings& s) { s.AutoOpen = 1; },
       "",
       false,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {},
       false},
      {"later run declined, auto-open shows the existing page",
       {"/start/Index.HTM"},
       [](settings::GeneratorSettings& s) { s.AutoOpen = 1; },
       "",
       true,
       {Answer::kNo, Answer::kNo},
       {kOverwrite, kOpenFolder},
       {{"Index.HTM", "", "", ShowMode::kShow}},
       true},
      {"auto-open after a run, folder question closed",
       {},
       [](settings::GeneratorSettings& s) { s.AutoOpen = 1; },
       "/data",
       false,
       {Answer::kClosed},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {{"/start/ruk.exe", kDefaultLine, "/data", ShowMode::kHide},
        {"/data/Index.HTM", "", "/data", ShowMode::kShow}},
       true},
      {"auto-open holding 2 opens nothing",
       {},
       [](settings::GeneratorSettings& s) { s.AutoOpen = 2; },
       "",
       false,
       {Answer::kNo},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {generator},
       true},
      {"file browser with an empty target folder",
       {},
       none,
       "",
       false,
       {Answer::kYes},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {generator, {"Explorer.exe", "/S ", "", ShowMode::kShow}},
       true},
      {"file browser on a folder with blanks",
       {},
       none,
       "/data/My Pics",
       false,
       {Answer::kYes},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {{"/start/ruk.exe", kDefaultLine, "/data/My Pics", ShowMode::kHide},
        {"Explorer.exe", "/S /data/My Pics", "/data/My Pics", ShowMode::kShow}},
       true},
      {"pages are looked for in the target folder",
       {"/start/Index.HTM"},
       none,
       "/data",
       false,
       {Answer::kNo},
       {ParameterMessage(kDefaultLine), kOpenFolder},
       {{"/start/ruk.exe", kDefaultLine, "/data", ShowMode::kHide}},
       true},
  };
  for (const auto& form : rukt::testing::kPathForms) {
    auto n = [&](const std::string& path) { return rukt::testing::InForm(form, path); };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + form.name);
      platform = FakePlatform(form.delimiter, form.root);
      platform.AddFolder(n("/start"));
      platform.AddFile(n("/start/ruk.exe"));
      platform.AddFolder(n("/data/My Pics"));
      platform.SetCurrentDir(n("/start"));
      for (const std::string& path : c.existing) {
        if (path.back() == '/')
          platform.AddFolder(n(path.substr(0, path.size() - 1)));
        else
          platform.AddFile(n(path));
      }
      if (!c.target.empty()) platform.SetArguments({n(c.target)});
      settings::GeneratorSettings record = Defaults();
      c.change(record);
      dialogs = widgets::ScriptedDialogs();
      TForm1& window = Create(record);
      window.BitBtn2->SetEnabled(c.bit_btn2_before);
      dialogs.answers.assign(c.answers.begin(), c.answers.end());
      const std::size_t before = dialogs.calls.size();

      window.Start->Click();
      std::vector<Launch> launches = c.launches;
      for (Launch& launch : launches) {
        launch.file = n(launch.file);
        launch.folder = n(launch.folder);
        // The file browser's "/S " is a switch, not a path.
        if (launch.parameters.rfind("/S ", 0) == 0)
          launch.parameters = "/S " + n(launch.parameters.substr(3));
      }
      EXPECT_EQ(Asked(before), c.asked);
      EXPECT_EQ(Launches(platform), launches);
      EXPECT_EQ(window.BitBtn2->Enabled(), c.bit_btn2_after);
      EXPECT_EQ(dialogs.unscripted_asks, 0);
    }
  }
}

// Launches and dialogs in one trace: the generator starts before the parameter line is
// shown, and the automatic opening comes after the open-folder question.
TEST_F(RunTest, TheGeneratorIsLaunchedBeforeTheParameterLineIsShown) {
  const std::string warning = "ask \x8c\x78\x8d\x90";  // 警告
  const std::string confirm = "ask \x8a\x6d\x94\x46";  // 確認
  const std::string line = std::string("message ") + kDefaultLine;
  struct Case {
    const char* name;
    bool page_exists;
    std::vector<Answer> answers;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"plain run",
       false,
       {Answer::kYes},
       {"launch /start/ruk.exe", line, confirm, "launch Explorer.exe"}},
      {"run after the overwrite question, then the automatic opening",
       true,
       {Answer::kYes, Answer::kNo},
       {warning, "launch /start/ruk.exe", line, confirm, "launch Index.HTM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Remove("/start/Index.HTM");
    if (c.page_exists) platform.AddFile("/start/Index.HTM");
    auto record = Defaults();
    record.AutoOpen = 1;
    TForm1& window = Create(record);
    std::vector<std::string> events;
    platform.SetTrace(&events);
    dialogs.trace = &events;
    dialogs.answers.assign(c.answers.begin(), c.answers.end());
    window.Start->Click();
    EXPECT_EQ(events, c.events);
    platform.SetTrace(nullptr);
    dialogs.trace = nullptr;
  }
}

// A Start that starts no generator keeps every step of the sequence, the automatic opening
// included, and then says why, as the box of a run that failed does.
TEST_F(RunTest, AStartThatStartsNoGeneratorSaysWhyAfterTheSequence) {
  const std::string warning = "ask \x8c\x78\x8d\x90";  // 警告
  const std::string confirm = "ask \x8a\x6d\x94\x46";  // 確認
  const std::string line = std::string("message ") + kDefaultLine;
  // ページを作成できませんでした。 ruk.exe を起動できませんでした（
  const std::string before =
      "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
      "\x82\xc5\x82\xb5\x82\xbd\x81\x42\n\nruk.exe \x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82\xab\x82"
      "\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x69";
  const std::string after = "\x81\x6a\x81\x42";  // ）。
  struct Case {
    const char* name;
    int code;
    bool page_exists;
    std::vector<Answer> answers;
    std::vector<std::string> events;
    std::string reason;
  };
  const Case cases[] = {
      // /start/ruk.exe がありません
      {"no generator, the folder opened",
       platform::kFileNotFound,
       false,
       {Answer::kYes},
       {"launch /start/ruk.exe", line, confirm, "launch Explorer.exe"},
       "/start/ruk.exe \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
      // /start/ruk.exe を実行できません
      {"a generator that cannot run, after the overwrite question and the automatic opening",
       platform::kAccessDenied,
       true,
       {Answer::kYes, Answer::kNo},
       {warning, "launch /start/ruk.exe", line, confirm, "launch /data/Index.HTM"},
       "/start/ruk.exe \x82\xf0\x8e\xc0\x8d\x73\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"},
      // フォルダ /data を開けません
      {"a folder that cannot be entered",
       platform::kInvalidDirectory,
       false,
       {Answer::kClosed},
       {"launch /start/ruk.exe", line, confirm, "launch /data/Index.HTM"},
       "\x83\x74\x83\x48\x83\x8b\x83\x5f /data \x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1"},
      // エラー 4
      {"any other failure",
       platform::kTooManyOpenFiles,
       false,
       {Answer::kYes},
       {"launch /start/ruk.exe", line, confirm, "launch Explorer.exe"},
       "\x83\x47\x83\x89\x81\x5b 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.SetCurrentDir("/start");
    platform.AddFolder("/data");
    platform.Remove("/data/Index.HTM");
    if (c.page_exists) platform.AddFile("/data/Index.HTM");
    platform.SetArguments({"/data"});
    platform.SetLaunchResult(c.code);
    auto record = Defaults();
    record.AutoOpen = 1;
    TForm1& window = Create(record);
    std::vector<std::string> events;
    platform.SetTrace(&events);
    dialogs.trace = &events;
    dialogs.answers.assign(c.answers.begin(), c.answers.end());
    window.Start->Click();
    std::vector<std::string> expected = c.events;
    expected.push_back("message " + before + c.reason + after);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(dialogs.calls.back().caption, kTitle);
    EXPECT_EQ(dialogs.calls.back().icon, DialogIcon::kStop);
    EXPECT_TRUE(window.BitBtn2->Enabled());
    EXPECT_EQ(dialogs.unscripted_asks, 0);
    platform.SetTrace(nullptr);
    dialogs.trace = nullptr;
  }
}

// The box of a Start that started nothing names the folder as the system has it.
TEST_F(RunTest, ALaunchFailureNamesTheFolderAsItIs) {
  const std::string folder = "/data/Caf\xC3\xA9 \xEC\x82\xAC\xEC\xA7\x84";  // Café 사진
  platform.AddFolder(folder);
  platform.SetArguments({folder});
  platform.SetLaunchResult(platform::kInvalidDirectory);
  TForm1& window = Create();
  dialogs.answers = {Answer::kNo};
  window.Start->Click();
  ASSERT_EQ(dialogs.names.size(), 1u);
  EXPECT_NE(dialogs.names[0].find(" " + folder + " "), std::string::npos) << dialogs.names[0];
  EXPECT_EQ(dialogs.calls.back().icon, DialogIcon::kStop);
}

TEST_F(RunTest, ProbesSearchInOrderAndStopAtADeclinedRun) {
  platform.AddFile("/start/Index.HTM");
  TForm1& window = Create();
  std::size_t before = platform.Probes().size();
  dialogs.answers = {Answer::kYes, Answer::kNo};
  window.Start->Click();
  EXPECT_EQ(std::vector<std::string>(platform.Probes().begin() + static_cast<long>(before),
                                     platform.Probes().end()),
            (std::vector<std::string>{"Index.HTM", "TOUR000.HTM", "Inde000.HTM"}));

  before = platform.Probes().size();
  dialogs.answers = {Answer::kNo, Answer::kNo};
  window.Start->Click();
  EXPECT_EQ(platform.Probes().size(), before + 1);
}

TEST_F(RunTest, StartStoresTheWindowAndRunsTheSameRecordTwice) {
  TForm1& window = Create();
  window.CheckBox4->Click();
  dialogs.default_answer = Answer::kNo;
  window.Start->Click();
  window.Start->Click();
  ASSERT_EQ(platform.Launches().size(), 2u);
  EXPECT_EQ(platform.Launches()[0].parameters, "Index GRA /D5 /P100 /M /R /L /S2 /C ");
  EXPECT_EQ(platform.Launches()[1].parameters, platform.Launches()[0].parameters);
  EXPECT_EQ(window.State().LastOutputPage, "Inde000.HTM");
  EXPECT_EQ(window.State().Settings.SplitFiles, 1);
}

// ---- Folder list, result view, help, hidden icon ----

class FolderTest : public FormTest {
 protected:
  FolderTest() {
    platform.AddFolder("/start/pics");
    platform.AddFolder("/start/zoo");
    platform.AddFolder("/media/usb/photos");
    platform.SetVolumes({"/", "/media/usb"});
  }
  int RowOf(const std::string& path) {
    const auto& rows = form->DirectoryListBox1->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].path == path) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << path;
    return -1;
  }
  int DriveOf(const std::string& volume) {
    const auto& drives = form->DriveComboBox1->Drives();
    for (std::size_t i = 0; i < drives.size(); ++i)
      if (drives[i] == volume) return static_cast<int>(i);
    ADD_FAILURE() << "no drive " << volume;
    return -1;
  }
};

TEST_F(FolderTest, ClickingARowOpensItAndDisablesTheResultView) {
  TForm1& window = Create();
  window.BitBtn2->SetEnabled(true);
  EXPECT_EQ(TraceOf([&] { window.DirectoryListBox1->SelectRow(RowOf("/start/pics")); }),
            Trace{"DirectoryListBox1Click"});
  EXPECT_EQ(platform.GetCurrentDir(), "/start/pics");
  EXPECT_EQ(window.Label2->Caption(), "/start/pics");
  EXPECT_FALSE(window.BitBtn2->Enabled());
  EXPECT_EQ(window.State().TargetFolder, "");
}

TEST_F(FolderTest, ARowThatCannotBeOpenedLeavesEverythingAndTheResultViewAsItWas) {
  struct Case {
    const char* name;
    void (*fault)(FakePlatform&);
    int code;
  };
  const Case cases[] = {
      {"access denied", [](FakePlatform& p) { p.DenyEnter("/start/pics"); }, 5},
      {"removed since the list was built", [](FakePlatform& p) { p.Remove("/start/pics"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.AddFolder("/start/pics");
    TForm1& window = Create();
    const int row = RowOf("/start/pics");
    c.fault(platform);
    window.BitBtn2->SetEnabled(true);  // as after a run
    dialogs.calls.clear();
    window.DirectoryListBox1->SelectRow(row);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, settings::ErrorBoxText(settings::MessageForCode(c.code)));
    EXPECT_TRUE(window.BitBtn2->Enabled());
    EXPECT_EQ(window.DirectoryListBox1->Folder(), "/start");
    EXPECT_EQ(window.DirectoryListBox1->Selected(), row);
    EXPECT_EQ(window.Label2->Caption(), "/start");
    EXPECT_EQ(platform.GetCurrentDir(), "/start");
  }
}

TEST_F(FolderTest, DriveChangeAndEnterKeepTheResultView) {
  TForm1& window = Create();
  window.BitBtn2->SetEnabled(true);
  window.DriveComboBox1->Select(DriveOf("/media/usb"));
  EXPECT_EQ(platform.GetCurrentDir(), "/media/usb");
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/media/usb");
  EXPECT_TRUE(window.BitBtn2->Enabled());

  window.DirectoryListBox1->Focus();
  window.DirectoryListBox1->KeyPress({widgets::Key::kEnter});
  EXPECT_TRUE(window.BitBtn2->Enabled());
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FolderTest, FailedDriveChangeIsReportedAndTheListStays) {
  platform.DenyEnter("/media/usb");
  TForm1& window = Create();
  window.DriveComboBox1->Select(DriveOf("/media/usb"));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].icon, DialogIcon::kStop);
  EXPECT_EQ(window.DriveComboBox1->ItemIndex(), DriveOf("/media/usb"));
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/start");
  EXPECT_EQ(platform.GetCurrentDir(), "/start");
}

TEST_F(FolderTest, DoubleClickOpensTheRowThenTheFileBrowserInIt) {
  TForm1& window = Create();
  window.BitBtn2->SetEnabled(true);
  EXPECT_EQ(TraceOf([&] { window.DirectoryListBox1->DoubleClick(RowOf("/start/zoo")); }),
            (Trace{"DirectoryListBox1Click", "DirectoryListBox1DblClick"}));
  EXPECT_EQ(platform.GetCurrentDir(), "/start/zoo");
  EXPECT_FALSE(window.BitBtn2->Enabled());
  EXPECT_EQ(Launches(platform),
            (std::vector<Launch>{{"Explorer.exe", "/S ", "", ShowMode::kShow}}));
}

TEST_F(FolderTest, ResultViewOpensTheLastPrimaryPage) {
  platform.SetArguments({"/start/pics"});
  TForm1& window = Create();
  dialogs.default_answer = Answer::kNo;
  window.Start->Click();
  window.BitBtn2->Click();
  ASSERT_EQ(platform.Launches().size(), 2u);
  EXPECT_EQ(Launches(platform)[1],
            (Launch{"/start/pics/Index.HTM", "", "/start/pics", ShowMode::kShow}));
}

TEST_F(FolderTest, HelpAsksForTheContentsThenTheMacroWhenTaken) {
  for (bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    help.calls.clear();
    help.result = taken;
    Create().BitBtn1->Click();
    ASSERT_EQ(help.calls.size(), taken ? 2u : 1u);
    EXPECT_EQ(help.calls[0].file, kHelpFile);
    EXPECT_EQ(help.calls[0].command, widgets::HelpCommand::kContents);
    EXPECT_EQ(help.calls[0].data, "");
    if (taken) {
      EXPECT_EQ(help.calls[1].command, widgets::HelpCommand::kMacro);
      EXPECT_EQ(help.calls[1].data, "JumpID(\"\",\"\")");
    }
  }
}

// F1 is the help button from wherever the focus is, an edit box and no focus included.
TEST_F(FolderTest, F1AsksForTheHelpAsItsButtonDoes) {
  TForm1& window = Create();
  for (widgets::Control* focus : std::vector<widgets::Control*>{
           window.Edit1, window.DirectoryListBox1, window.Start, nullptr}) {
    SCOPED_TRACE(focus ? focus->Name() : "no focus");
    window.SetFocus(focus);
    help.calls.clear();
    EXPECT_TRUE(window.KeyPress({widgets::Key::kHelp}));
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].command, widgets::HelpCommand::kContents);
    EXPECT_EQ(window.FocusedControl(), focus);
  }
  EXPECT_EQ(window.Edit1->Text(), "Index");
}

TEST_F(FolderTest, PointerAtTheIconsPlaceShowsIt) {
  struct Case {
    int x, y;
    std::uint8_t auto_open;
    bool visible_before, visible_after;
  };
  const Case cases[] = {
      {5, 10, 0, false, true},   {35, 10, 0, false, true}, {4, 10, 0, false, false},
      {36, 10, 0, false, false}, {10, 5, 0, false, true},  {10, 25, 0, false, true},
      {10, 26, 0, false, false}, {10, 4, 0, false, false}, {4, 10, 0, true, false},
      {36, 10, 1, true, true},   {10, 26, 2, true, true},  {100, 30, 1, true, true},
  };
  TForm1& window = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " AutoOpen " << int{c.auto_open});
    window.MutableState().Settings.AutoOpen = c.auto_open;
    window.Icon1->SetVisible(c.visible_before);
    window.Panel1MouseMove(c.x, c.y);
    EXPECT_EQ(window.Icon1->Visible(), c.visible_after);
  }
}

TEST_F(FolderTest, IconClickSwitchesAutomaticOpening) {
  struct Case {
    std::uint8_t before, after;
    bool visible;
  };
  for (const Case& c : {Case{0, 1, true}, Case{1, 0, false}, Case{2, 1, true}}) {
    SCOPED_TRACE(int{c.before});
    TForm1& window = Create();
    window.MutableState().Settings.AutoOpen = c.before;
    window.Icon1Click();
    EXPECT_EQ(window.State().Settings.AutoOpen, c.after);
    EXPECT_EQ(window.Icon1->Visible(), c.visible);
  }
}

TEST_F(FolderTest, HoverClickAndLeaveThroughThePanel) {
  TForm1& window = Create();
  window.Panel1->MouseMove(5, 5);
  ASSERT_TRUE(window.Icon1->Visible());
  // Over the visible icon the moves go to it, not to the panel.
  window.Panel1->MouseMove(30, 30);
  EXPECT_TRUE(window.Icon1->Visible());
  window.Panel1->MouseMove(50, 10);
  EXPECT_FALSE(window.Icon1->Visible());

  window.Panel1->MouseMove(5, 5);
  window.Icon1->Click();
  EXPECT_EQ(window.State().Settings.AutoOpen, 1);
  window.Panel1->MouseMove(50, 10);
  EXPECT_TRUE(window.Icon1->Visible());
  window.Icon1->Click();
  EXPECT_FALSE(window.Icon1->Visible());
  EXPECT_EQ(window.State().Settings.AutoOpen, 0);
}

// Clicking the icon while automatic opening is on hides it; FLTK follows the release with a
// move to the same place, which must not show it again.
TEST_F(FolderTest, TheIconClickedOffStaysHiddenUntilThePointerMoves) {
  auto record = Defaults();
  record.AutoOpen = 1;
  TForm1& window = Create(record);
  ASSERT_TRUE(window.Icon1->Visible());
  window.Panel1->MouseMove(20, 15);  // over the icon: the move goes to it
  window.Icon1->Click();
  ASSERT_EQ(window.State().Settings.AutoOpen, 0);
  window.Panel1->MouseMove(20, 15);
  EXPECT_FALSE(window.Icon1->Visible());
  window.Panel1->MouseMove(21, 15);
  EXPECT_TRUE(window.Icon1->Visible());

  // On again, off again: once more only a real move brings it back.
  window.Icon1->Click();
  window.Icon1->Click();
  window.Panel1->MouseMove(21, 15);
  EXPECT_FALSE(window.Icon1->Visible());
  // Out of the panel and back to the same spot is a move.
  window.Panel1->MouseLeave();
  window.Panel1->MouseMove(21, 15);
  EXPECT_TRUE(window.Icon1->Visible());
}

}  // namespace
}  // namespace rukt::ui::testing

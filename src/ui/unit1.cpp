#include "ui/unit1.h"

#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/composition.h"
#include "run/launch.h"
#include "run/run_report.h"
#include "settings/io_error.h"
#include "text/cp932.h"
#include "ui/layout.h"

namespace rukt::ui {

namespace {

using platform::ShowMode;
using widgets::Answer;
using widgets::DialogIcon;

// RUK.EXE がありません！ RUK.EXE と同じフォルダにインストールして下さい。
constexpr const char* kGeneratorMissing =
    "RUK.EXE \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x49 RUK.EXE "
    "\x82\xc6\x93\xaf\x82\xb6\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9\x83\x43\x83\x93\x83\x58"
    "\x83\x67\x81\x5b\x83\x8b\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42";
// 同名のファイルがあるかもしれません。それでも実行しますか？
constexpr const char* kOverwriteQuestion =
    "\x93\xaf\x96\xbc\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe9\x82\xa9"
    "\x82\xe0\x82\xb5\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81\x42\x82\xbb\x82\xea\x82\xc5\x82\xe0"
    "\x8e\xc0\x8d\x73\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr const char* kWarningCaption = "\x8c\x78\x8d\x90";  // 警告
// 対象フォルダを開きますか？
constexpr const char* kOpenFolderQuestion =
    "\x91\xce\x8f\xdb\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x8a\x4a\x82\xab\x82\xdc\x82\xb7"
    "\x82\xa9\x81\x48";
constexpr const char* kConfirmCaption = "\x8a\x6d\x94\x46";  // 確認

constexpr const char* kGeneratorFile = "RUK.EXE";
constexpr const char* kGeneratorLaunchName = "ruk.exe";
constexpr const char* kFileBrowser = "Explorer.exe";
constexpr const char* kFileBrowserSwitch = "/S ";
// The help viewer's macro for the contents page, with an empty topic id.
constexpr const char* kContentsMacro = "JumpID(\"\",\"\")";

// The rectangle of Panel1 in which the pointer shows the hidden icon, inclusive.
constexpr int kIconLeft = 5;
constexpr int kIconRight = 35;
constexpr int kIconTop = 5;
constexpr int kIconBottom = 25;

// A file of the start folder. Without a start folder (the system could not name the working
// directory) there is no such file, and no other folder may stand in for it.
platform::Path InStartFolder(const platform::Path& start_folder, const char* name) {
  if (start_folder.empty()) throw settings::IOError(platform::kPathNotFound);
  return start_folder + platform::Path::FromCp932(name);
}

platform::Path Named(const char* name) { return platform::Path::FromCp932(name); }

template <class T>
void Bind(const widgets::Form& form, T*& member, std::string_view name) {
  member = dynamic_cast<T*>(form.Find(name));
  if (member == nullptr) throw std::logic_error("layout lacks " + std::string(name));
}

}  // namespace

TForm1::TForm1(FormServices services)
    : Form("Form1", kClientWidth, kClientHeight),
      logged_dialogs_(services.dialogs),
      logged_help_(services.help),
      logged_runs_(services.runs),
      ticks_(logged_runs_),
      services_{services.platform,
                logged_dialogs_,
                logged_help_,
                services.metrics,
                ticks_,
                std::move(services.title),
                std::move(services.help_file)},
      watcher_(services_.platform, services_.dialogs, services_.runs, services_.title) {
  SetCaption("RUK Tolvane Ver. 1.03J");
  BuildControls(*this);
  BindControls();
  // Linking fills the drive box with the volumes; labels that are slow to come follow.
  DirectoryListBox1->OnDriveTextsAwaited = [this] { AwaitDriveTexts(); };
  DirectoryListBox1->Link(&services_.platform, DriveComboBox1, Label2, &services_.metrics,
                          kPathLabelWidth);
  DirectoryListBox1->Refresh();
  WireEvents();
  SetErrorHandler([this](const std::exception& error) { ShowErrorBox(error.what()); });
}

void TForm1::AwaitDriveTexts() {
  ticks_.StartOwnTicks([this] {
    DirectoryListBox1->TakeDriveTexts();
    if (!DirectoryListBox1->DriveTextsAwaited()) ticks_.StopOwnTicks();
  });
}

void TForm1::BindControls() {
  Bind(*this, Label1, "Label1");
  Bind(*this, Label2, "Label2");
  Bind(*this, Label3, "Label3");
  Bind(*this, Label4, "Label4");
  Bind(*this, Label5, "Label5");
  Bind(*this, Label6, "Label6");
  Bind(*this, Label7, "Label7");
  Bind(*this, Label8, "Label8");
  Bind(*this, Label9, "Label9");
  Bind(*this, Label10, "Label10");
  Bind(*this, Label11, "Label11");
  Bind(*this, Edit1, "Edit1");
  Bind(*this, Edit2, "Edit2");
  Bind(*this, Edit3, "Edit3");
  Bind(*this, Edit4, "Edit4");
  Bind(*this, Edit5, "Edit5");
  Bind(*this, CheckBox1, "CheckBox1");
  Bind(*this, CheckBox2, "CheckBox2");
  Bind(*this, CheckBox3, "CheckBox3");
  Bind(*this, CheckBox4, "CheckBox4");
  Bind(*this, CheckBox5, "CheckBox5");
  Bind(*this, CheckBox6, "CheckBox6");
  Bind(*this, CheckBox7, "CheckBox7");
  Bind(*this, CheckBox8, "CheckBox8");
  Bind(*this, RadioGroup1, "RadioGroup1");
  Bind(*this, RadioGroup2, "RadioGroup2");
  Bind(*this, RadioGroup3, "RadioGroup3");
  Bind(*this, GroupBox1, "GroupBox1");
  Bind(*this, GroupBox2, "GroupBox2");
  Bind(*this, GroupBox3, "GroupBox3");
  Bind(*this, GroupBox4, "GroupBox4");
  Bind(*this, GroupBox5, "GroupBox5");
  Bind(*this, UpDown1, "UpDown1");
  Bind(*this, UpDown2, "UpDown2");
  Bind(*this, UpDown3, "UpDown3");
  Bind(*this, RadioButton1, "RadioButton1");
  Bind(*this, RadioButton2, "RadioButton2");
  Bind(*this, BitBtn1, "BitBtn1");
  Bind(*this, BitBtn2, "BitBtn2");
  Bind(*this, Panel1, "Panel1");
  Bind(*this, Icon1, "Icon1");
  Bind(*this, DriveComboBox1, "DriveComboBox1");
  Bind(*this, DirectoryListBox1, "DirectoryListBox1");
  Bind(*this, Start, "Start");
  Bind(*this, OK, "OK");
}

void TForm1::WireEvents() {
  OnClose = [this] { FormClose(); };
  RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
  RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
  RadioGroup3->OnClick = [this] { RadioGroup3Click(); };
  CheckBox3->OnClick = [this] { CheckBox3Click(); };
  CheckBox4->OnClick = [this] { CheckBox4Click(); };
  CheckBox6->OnClick = [this] { CheckBox6Click(); };
  DirectoryListBox1->OnClick = [this] { DirectoryListBox1Click(); };
  DirectoryListBox1->OnDblClick = [this] { DirectoryListBox1DblClick(); };
  Start->OnClick = [this] { StartClick(); };
  OK->OnClick = [this] { OKClick(); };
  BitBtn1->OnClick = [this] { BitBtn1Click(); };
  // F1 asks for the help as its button does, from wherever the focus is.
  OnHelp = [this] { BitBtn1Click(); };
  BitBtn2->OnClick = [this] { BitBtn2Click(); };
  Icon1->OnClick = [this] { Icon1Click(); };
  Panel1->OnMouseMove = [this](int x, int y) { Panel1MouseMove(x, y); };
}

void TForm1::Trace(const char* handler) {
  if (trace_) trace_(handler);
}

void TForm1::ShowErrorBox(const std::string& message) {
  services_.dialogs.Message(settings::ErrorBoxText(message), services_.title, DialogIcon::kStop);
}

void TForm1::RunCreate() {
  // Window creation reports an error of FormCreate and still shows the window.
  try {
    FormCreate();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  // Without a start folder nothing may move: Exit and Start then report that folder.
  if (!first_folder_.empty() && !state_.StartFolder.empty() && state_.TargetFolder.empty()) {
    try {
      DirectoryListBox1->SetFolder(first_folder_);
    } catch (const settings::IOError&) {
      // A folder that cannot be entered leaves the list where it was, and says nothing:
      // the user asked for no folder.
    }
  }
  std::vector<widgets::Control*> cycle = TabCycle();
  SetFocus(cycle.empty() ? nullptr : cycle.front());
}

void TForm1::FormCreate() {
  Trace("FormCreate");
  CreationPreamble();
  LoadSettings();
}

void TForm1::CreationPreamble() {
  platform::Platform& platform = services_.platform;
  state_.StartFolder = platform.GetCurrentDir();
  // A working directory the system cannot name stops creation at its first step.
  if (state_.StartFolder.empty()) throw settings::IOError(platform::kPathNotFound);
  // Probed by the bare name: the working directory is still the start folder.
  if (!platform.PathExists(Named(kGeneratorFile)))
    services_.dialogs.Message(kGeneratorMissing, services_.title, DialogIcon::kNone);
  settings::FillDefaults(state_.Settings);
  if (!state_.StartFolder.EndsWith(platform.Delimiter()))
    state_.StartFolder = state_.StartFolder.Join(platform::Path(), platform.Delimiter());
  if (platform.PathExists(state_.StartFolder + Named(settings::kConfigFileName)))
    settings::Load(platform, state_.Settings, Named(settings::kConfigFileName));
  std::vector<platform::Path> arguments = platform.Arguments();
  if (!arguments.empty()) state_.TargetFolder = arguments.front();
}

void TForm1::FormClose() {
  Trace("FormClose");
  if (services_.platform.ProbeOpen()) services_.platform.CloseProbe();
}

void TForm1::StartClick() {
  Trace("StartClick");
  SetParam();
  GoRUK();
}

void TForm1::OKClick() {
  Trace("OKClick");
  SetParam();
  // A failed save ends the handler here, so the window stays open.
  settings::Save(services_.platform, state_.Settings,
                 InStartFolder(state_.StartFolder, settings::kConfigFileName));
  Close();
}

void TForm1::GoRUK() {
  platform::Platform& platform = services_.platform;
  widgets::Dialogs& dialogs = services_.dialogs;
  const settings::GeneratorSettings& s = state_.Settings;
  const run::Composition composition =
      run::Compose(s, state_.TargetFolder, services_.platform.Delimiter());
  state_.LastOutputPage = composition.PrimaryPage;
  page_run_.reset();
  // The run's own windows wait until its question is answered.
  RunWatcher::Hold hold(watcher_);

  // Which probe concerns the primary page of the chosen form.
  const std::array<bool, 3> concerns_primary = {
      s.StarLinks == 1 && s.SplitFiles == 0,
      s.StarLinks == 0,
      s.StarLinks == 1 && s.SplitFiles == 1,
  };
  bool run = true;
  for (std::size_t i = 0; i < composition.ProbePage.size() && run; ++i) {
    // The search runs first; its condition is looked at afterwards.
    const bool found = platform.PathExists(composition.ProbePage[i]);
    if (found && concerns_primary[i] &&
        dialogs.Ask(kOverwriteQuestion, kWarningCaption, DialogIcon::kExclamation) == Answer::kNo)
      run = false;
  }

  // A launch that started nothing is said as a run that failed, once the sequence is done.
  std::string launch_failure;
  if (run) {
    const platform::Path generator = state_.StartFolder + Named(kGeneratorLaunchName);
    // Without a start folder there is no generator to start.
    std::unique_ptr<platform::Process> process;
    const int code = state_.StartFolder.empty()
                         ? platform::kFileNotFound
                         : run::LaunchWatched(platform, generator, composition.ParameterLine,
                                              state_.TargetFolder, &process);
    const platform::Path folder =
        state_.TargetFolder.empty() ? platform.GetCurrentDir() : state_.TargetFolder;
    // A menu start opens where the last run ran.
    if (process || code == platform::kOk) platform.KeepLastFolder(folder);
    if (process) {
      page_run_ = watcher_.Watch(std::move(process), folder);
    } else if (code != platform::kOk) {
      launch_failure = run::LaunchFailureText(code, generator, state_.TargetFolder);
    }
    dialogs.Message(composition.ParameterLine, services_.title, DialogIcon::kNone);
    BitBtn2->SetEnabled(true);
  }

  if (dialogs.Ask(kOpenFolderQuestion, kConfirmCaption, DialogIcon::kQuestion) == Answer::kYes) {
    run::LaunchFile(platform, Named(kFileBrowser), Named(kFileBrowserSwitch) + state_.TargetFolder,
                    state_.TargetFolder, ShowMode::kShow);
  } else if (s.AutoOpen == 1 && BitBtn2->Enabled()) {
    // BitBtn2 enabled: a run was started since the folder list was last clicked.
    OpenLastOutputPage();
  }
  if (!launch_failure.empty())
    dialogs.NamesMessage(launch_failure, services_.title, DialogIcon::kStop);
}

void TForm1::OpenLastOutputPage() {
  // A page named without a folder lies where its run ran, wherever the list went meanwhile.
  platform::Path run_folder = page_run_ ? page_run_->Folder() : platform::Path();
  watcher_.OpenWhenWritten(
      page_run_, [this, page = state_.LastOutputPage, folder = state_.TargetFolder,
                  run_folder](RunWatcher::Opening opening) {
        platform::Platform& platform = services_.platform;
        const platform::Path& where = opening.waited && folder.empty() ? run_folder : folder;
        // A generator that did not say it wrote the page may have written none: only a page that
        // is there is opened, and nothing is said otherwise.
        if (!opening.reported) {
          platform::Path path = page;
          if (folder.empty() && !where.empty()) path = where.Join(page, platform.Delimiter());
          if (!platform.PathExists(path)) return;
        }
        run::LaunchFile(platform, page, platform::Path(), where, ShowMode::kShow);
      });
}

void TForm1::DirectoryListBox1Click() {
  Trace("DirectoryListBox1Click");
  DirectoryListBox1->OpenSelected();
  // The last run's page belongs to the folder that was left.
  BitBtn2->SetEnabled(false);
}

void TForm1::DirectoryListBox1DblClick() {
  Trace("DirectoryListBox1DblClick");
  // An empty working folder: the file browser opens the folder just chosen.
  run::LaunchFile(services_.platform, Named(kFileBrowser), Named(kFileBrowserSwitch),
                  platform::Path(), ShowMode::kShow);
}

void TForm1::BitBtn1Click() {
  Trace("BitBtn1Click");
  widgets::HelpService& help = services_.help;
  if (help.Help(services_.help_file, widgets::HelpCommand::kContents, ""))
    help.Help(services_.help_file, widgets::HelpCommand::kMacro, kContentsMacro);
}

void TForm1::BitBtn2Click() {
  Trace("BitBtn2Click");
  OpenLastOutputPage();
}

void TForm1::Icon1Click() {
  Trace("Icon1Click");
  std::uint8_t& auto_open = state_.Settings.AutoOpen;
  if (auto_open == 1) {
    auto_open = 0;
    Icon1->SetVisible(false);
  } else {
    auto_open = 1;
    Icon1->SetVisible(true);
  }
}

void TForm1::Panel1MouseMove(int x, int y) {
  Trace("Panel1MouseMove");
  if (x >= kIconLeft && x <= kIconRight && y >= kIconTop && y <= kIconBottom)
    Icon1->SetVisible(true);
  else if (state_.Settings.AutoOpen == 0)
    Icon1->SetVisible(false);
}

}  // namespace rukt::ui

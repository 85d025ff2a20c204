#pragma once
// Unit1: the main window TForm1, its handlers, SetParam, GoRUK, the load of the settings
// into the controls, and the unit's module state. It draws nothing and starts nothing by
// itself: the renderer shows the model, the platform does the launching, and every
// question or message goes through the Dialogs interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "settings/generator_settings.h"
#include "ui/event_log.h"
#include "ui/run_watcher.h"
#include "ui/shared_ticks.h"
#include "widgets/controls.h"
#include "widgets/services.h"

namespace rukt::ui {

struct FormServices {
  platform::Platform& platform;
  widgets::Dialogs& dialogs;
  widgets::HelpService& help;
  const widgets::TextMetrics& metrics;
  widgets::RunDisplay& runs;
  std::string title;  // the application's title, "RUK Tolvane"
  platform::Path help_file;
};

// The module state of Unit1: zero at process start, kept for the life of the window.
// The probe's open search is held by the platform.
struct Unit1State {
  settings::GeneratorSettings Settings = settings::ZeroSettings();
  platform::Path StartFolder;
  platform::Path TargetFolder;  // the first command-line argument, never changed afterwards
  platform::Path LastOutputPage;
};

class TForm1 : public widgets::Form {
 public:
  // Builds the controls in their created state (no handler runs), wires the events and
  // shows the working directory in the folder list. FormCreate has not run yet.
  explicit TForm1(FormServices services);

  // Window creation's run of FormCreate: an error raised inside is shown in the error box
  // and the window stays usable. The focus then starts in DriveComboBox1.
  void RunCreate();

  // The folder the list opens on once the window is loaded, as if the user had chosen it
  // (empty: the start folder). It never becomes the command-line folder, so the list still
  // chooses where Start runs. Set before RunCreate.
  void SetFirstFolder(platform::Path folder) { first_folder_ = std::move(folder); }

  const Unit1State& State() const { return state_; }
  Unit1State& MutableState() { return state_; }

  // Called with a handler's name as each handler starts, for tests that follow the order.
  void SetHandlerTrace(std::function<void(const char*)> trace) { trace_ = std::move(trace); }

  // Handlers, by control and event.
  void FormCreate();
  void FormClose();
  void StartClick();
  void OKClick();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void RadioGroup3Click();
  void CheckBox3Click();
  void CheckBox4Click();
  void CheckBox6Click();
  void DirectoryListBox1Click();
  void DirectoryListBox1DblClick();
  void BitBtn1Click();
  void BitBtn2Click();
  void Icon1Click();
  void Panel1MouseMove(int x, int y);

  void SetParam();
  void GoRUK();

  widgets::Label* Label1 = nullptr;
  widgets::Label* Label2 = nullptr;
  widgets::Label* Label3 = nullptr;
  widgets::Label* Label4 = nullptr;
  widgets::Label* Label5 = nullptr;
  widgets::Label* Label6 = nullptr;
  widgets::Label* Label7 = nullptr;
  widgets::Label* Label8 = nullptr;
  widgets::Label* Label9 = nullptr;
  widgets::Label* Label10 = nullptr;
  widgets::Label* Label11 = nullptr;
  widgets::Edit* Edit1 = nullptr;
  widgets::Edit* Edit2 = nullptr;
  widgets::Edit* Edit3 = nullptr;
  widgets::Edit* Edit4 = nullptr;
  widgets::Edit* Edit5 = nullptr;
  widgets::CheckBox* CheckBox1 = nullptr;
  widgets::CheckBox* CheckBox2 = nullptr;
  widgets::CheckBox* CheckBox3 = nullptr;
  widgets::CheckBox* CheckBox4 = nullptr;
  widgets::CheckBox* CheckBox5 = nullptr;
  widgets::CheckBox* CheckBox6 = nullptr;
  widgets::CheckBox* CheckBox7 = nullptr;
  widgets::CheckBox* CheckBox8 = nullptr;
  widgets::RadioGroup* RadioGroup1 = nullptr;
  widgets::RadioGroup* RadioGroup2 = nullptr;
  widgets::RadioGroup* RadioGroup3 = nullptr;
  widgets::GroupBox* GroupBox1 = nullptr;
  widgets::GroupBox* GroupBox2 = nullptr;
  widgets::GroupBox* GroupBox3 = nullptr;
  widgets::GroupBox* GroupBox4 = nullptr;
  widgets::GroupBox* GroupBox5 = nullptr;
  widgets::UpDown* UpDown1 = nullptr;
  widgets::UpDown* UpDown2 = nullptr;
  widgets::UpDown* UpDown3 = nullptr;
  widgets::RadioButton* RadioButton1 = nullptr;
  widgets::RadioButton* RadioButton2 = nullptr;
  widgets::BitButton* BitBtn1 = nullptr;
  widgets::BitButton* BitBtn2 = nullptr;
  widgets::Panel* Panel1 = nullptr;
  widgets::Image* Icon1 = nullptr;
  widgets::DriveBox* DriveComboBox1 = nullptr;
  widgets::FolderList* DirectoryListBox1 = nullptr;
  widgets::Button* Start = nullptr;
  widgets::Button* OK = nullptr;

 private:
  void BindControls();
  void WireEvents();
  void Trace(const char* handler);
  void ShowErrorBox(const std::string& message);

  // Parts of FormCreate.
  void CreationPreamble();
  void LoadSettings();
  void LoadDateMode(char date_mode);

  // Control groups that always switch together.
  void EnableSizeControls(bool enabled);
  void EnableRowsPerFileControls(bool enabled);
  void EnablePerRowControls(bool enabled);

  // Opens LastOutputPage once the run that writes it has ended with it written.
  void OpenLastOutputPage();

  // Takes the drive labels that arrived, on the loop's ticks until all have.
  void AwaitDriveTexts();

  // The dialogs, the help and the run display as the form uses them: through the event log,
  // with the loop's ticks shared by the run watcher and the drive box.
  LoggedDialogs logged_dialogs_;
  LoggedHelp logged_help_;
  LoggedRunDisplay logged_runs_;
  SharedTicks ticks_;
  FormServices services_;
  Unit1State state_;
  std::function<void(const char*)> trace_;
  platform::Path first_folder_;
  RunWatcher watcher_;
  // The run the latest Start launched, which writes LastOutputPage; empty when that Start
  // launched nothing.
  std::shared_ptr<WatchedRun> page_run_;
};

}  // namespace rukt::ui

#pragma once
// A main window on the recording platform and the scripted dialogs. The start folder is
// /start with ruk.exe in it; a test writes RUKT.CFG and the command line before Create().

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "settings/generator_settings.h"
#include "ui/unit1.h"
#include "widgets/controls.h"
#include "widgets/fake_dialogs.h"
#include "widgets/fake_run_display.h"
#include "widgets/fixed_metrics.h"

namespace rukt::ui::testing {

inline constexpr const char* kTitle = "RUK Tolvane";
inline constexpr const char* kHelpFile = "/usr/share/rukt/Rukt.hlp";

class RecordingHelp : public widgets::HelpService {
 public:
  struct Call {
    std::string file;
    widgets::HelpCommand command;
    std::string data;
  };
  bool Help(const platform::Path& help_file, widgets::HelpCommand command,
            const std::string& data) override {
    calls.push_back({help_file.Shown(), command, data});
    return result;
  }
  std::vector<Call> calls;
  bool result = true;
};

inline settings::GeneratorSettings Defaults() {
  settings::GeneratorSettings record = settings::ZeroSettings();
  settings::FillDefaults(record);
  return record;
}

inline std::string RecordFile(const settings::GeneratorSettings& record) {
  auto bytes = settings::Bytes(record);
  return std::string(bytes.begin(), bytes.end());
}

// Control groups that always switch together.
inline const std::vector<std::string> kSizeControls = {"Label3",  "Label10",      "Edit3",
                                                       "UpDown1", "RadioButton1", "RadioButton2"};
inline const std::vector<std::string> kRowsPerFileControls = {"Edit4", "UpDown2", "Label4"};
inline const std::vector<std::string> kPerRowControls = {"Edit5", "UpDown3", "Label11"};

// A control's value as the tables write it: "x" or "-" for a tick or a selected radio
// button, the item index of a radio group, an edit box's text, a label's caption, "shown"
// or "hidden" for an image; "" for the rest.
inline std::string ValueOf(widgets::Control& control) {
  if (auto* box = dynamic_cast<widgets::CheckBox*>(&control)) return box->Checked() ? "x" : "-";
  if (auto* button = dynamic_cast<widgets::RadioButton*>(&control))
    return button->Checked() ? "x" : "-";
  if (auto* group = dynamic_cast<widgets::RadioGroup*>(&control))
    return std::to_string(group->ItemIndex());
  if (auto* edit = dynamic_cast<widgets::Edit*>(&control)) return edit->Text();
  if (control.kind() == widgets::Kind::kLabel) return control.Caption();
  if (control.kind() == widgets::Kind::kImage) return control.Visible() ? "shown" : "hidden";
  return "";
}

// One expected control: its value (nullptr: not checked) and its own enabled flag.
struct Expect {
  std::string control;
  const char* value;
  bool enabled;
};

inline void AddGroup(std::vector<Expect>& expects, const std::vector<std::string>& group,
                     bool enabled) {
  for (const auto& name : group) expects.push_back({name, nullptr, enabled});
}

inline void ExpectStates(widgets::Form& form, const std::vector<Expect>& expects) {
  for (const Expect& expect : expects) {
    widgets::Control* control = form.Find(expect.control);
    ASSERT_NE(control, nullptr) << expect.control;
    if (expect.value) {
      EXPECT_EQ(ValueOf(*control), expect.value) << expect.control;
    }
    EXPECT_EQ(control->Enabled(), expect.enabled) << expect.control;
  }
}

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    platform.AddFolder("/start");
    platform.AddFile("/start/ruk.exe");
    platform.SetCurrentDir("/start");
  }

  void WriteConfig(const settings::GeneratorSettings& record) {
    platform.AddFile(platform.Native("/start/RUKT.CFG"), RecordFile(record));
  }

  // The window as built from its layout, before FormCreate.
  TForm1& Build() {
    form = std::make_unique<TForm1>(FormServices{platform, dialogs, help, metrics, runs, kTitle,
                                                 platform::Path::FromUtf8(kHelpFile)});
    form->SetHandlerTrace([this](const char* handler) { trace.push_back(handler); });
    return *form;
  }

  // The window as the user first sees it.
  TForm1& Create() {
    Build();
    form->RunCreate();
    return *form;
  }

  TForm1& Create(const settings::GeneratorSettings& record) {
    WriteConfig(record);
    return Create();
  }

  // Handlers that run from now on, in order.
  std::vector<std::string> TraceOf(const std::function<void()>& action) {
    trace.clear();
    action();
    return trace;
  }

  platform::FakePlatform platform;
  widgets::ScriptedDialogs dialogs;
  RecordingHelp help;
  widgets::FixedMetrics metrics;
  widgets::RecordingRunDisplay runs;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> trace;
};

}  // namespace rukt::ui::testing

// Whatever RUKT.CFG holds: load it, load it into the window, store it back and compose
// the parameter line. Nothing may crash, the line stays within its bound and every text
// stays within its field.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fake_platform.h"
#include "run/composition.h"
#include "ui/unit1.h"
#include "widgets/fake_dialogs.h"
#include "widgets/fake_run_display.h"
#include "widgets/fixed_metrics.h"

namespace {

class NoHelp : public rukt::widgets::HelpService {
 public:
  bool Help(const rukt::platform::Path&, rukt::widgets::HelpCommand, const std::string&) override {
    return true;
  }
};

template <class Field>
void CheckField(const Field& field) {
  if (field.View().size() > Field::kCapacity) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rukt;
  platform::FakePlatform platform;
  platform.AddFolder("/start");
  platform.AddFile("/start/ruk.exe");
  platform.AddFile("/start/RUKT.CFG", std::string(reinterpret_cast<const char*>(data), size));
  platform.SetCurrentDir("/start");
  widgets::ScriptedDialogs dialogs;
  dialogs.default_answer = widgets::Answer::kNo;
  NoHelp help;
  widgets::FixedMetrics metrics;
  widgets::RecordingRunDisplay runs;
  ui::TForm1 form(ui::FormServices{platform, dialogs, help, metrics, runs, "RUK Tolvane",
                                   platform::Path::FromUtf8("/x")});
  form.RunCreate();
  form.SetParam();
  const auto& settings = form.State().Settings;
  CheckField(settings.OutputName);
  CheckField(settings.RowsPerFile);
  CheckField(settings.ThumbSize);
  CheckField(settings.FileTypeCode);
  run::Composition composition = run::Compose(settings, form.State().TargetFolder, '/');
  std::size_t bound = settings.StarLinks == 0 ? 13 : 62;
  if (composition.ParameterLine.size() > bound || composition.ParameterLine.back() != ' ')
    std::abort();
  form.StartClick();
  return 0;
}

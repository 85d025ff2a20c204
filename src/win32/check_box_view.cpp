#include "widgets/painters.h"
#include "win32/event_log.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Painted by us, flat on any theme; the control only reports the click, and the model's value
// comes back.
class CheckBoxView : public View {
 public:
  CheckBoxView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_OWNERDRAW);
  }
  void Command(int code) override {
    // A drawn button reports the second press of a quick pair as a double click.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) control_.Click();
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    GdiCanvas canvas(item.hDC, host_.GetFonts(), host_.Images());
    widgets::PaintCheckBox(canvas, static_cast<widgets::CheckBox&>(control_), Client(),
                           (item.itemState & ODS_SELECTED) != 0);
  }

 protected:
  void SyncContent() override {
    bool checked = Checked();
    if (checked == shown_ && synced_) return;
    if (synced_) LogEvent("changed " + control_.Name() + (checked ? " 1" : " 0"));
    shown_ = checked;
    synced_ = true;
  }

 private:
  bool Checked() const { return static_cast<widgets::CheckBox&>(control_).Checked(); }
  bool shown_ = false;
  bool synced_ = false;  // the first sync is the control's start, not a change
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::win32

#include "widgets/painters.h"
#include "win32/event_log.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

class CheckBoxView : public PaintedButtonView {
 public:
  CheckBoxView(Control& control, ViewHost& host) : PaintedButtonView(control, host, BS_CHECKBOX) {}

 protected:
  void Paint(widgets::Canvas& canvas, bool pressed) override {
    widgets::PaintCheckBox(canvas, Model(), Client(), pressed);
  }
  LRESULT CheckState() const override { return Model().Checked() ? BST_CHECKED : BST_UNCHECKED; }
  void SyncContent() override {
    PaintedButtonView::SyncContent();
    bool checked = Model().Checked();
    if (checked == shown_ && synced_) return;
    if (synced_) LogEvent("changed " + control_.Name() + (checked ? " 1" : " 0"));
    shown_ = checked;
    synced_ = true;
  }

 private:
  widgets::CheckBox& Model() const { return static_cast<widgets::CheckBox&>(control_); }
  bool shown_ = false;
  bool synced_ = false;  // the first sync is the control's start, not a change
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::win32

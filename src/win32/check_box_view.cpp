#include "win32/event_log.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// The box is ours to tick: BS_CHECKBOX only reports the click, and the model's value comes back.
class CheckBoxView : public View {
 public:
  CheckBoxView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_CHECKBOX | BS_FLAT);
  }
  void Command(int code) override {
    if (code == BN_CLICKED) control_.Click();
  }

 protected:
  void SyncContent() override {
    SetWindowTextW(hwnd_, ButtonText(control_.Caption()).c_str());
    bool checked = static_cast<widgets::CheckBox&>(control_).Checked();
    bool shown = SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (checked == shown && synced_) return;
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (synced_) LogEvent("changed " + control_.Name() + (checked ? " 1" : " 0"));
    synced_ = true;
  }

 private:
  bool synced_ = false;  // the first sync is the control's start, not a change
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::win32

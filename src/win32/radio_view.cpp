#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::Kind;

// A radio group's item or a radio button in a box; the model selects.
class RadioView : public View {
 public:
  RadioView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_RADIOBUTTON | BS_FLAT);
  }
  void Command(int code) override {
    if (code == BN_CLICKED) control_.Click();
  }

 protected:
  void SyncContent() override {
    SetWindowTextW(hwnd_, ButtonText(control_.Caption()).c_str());
    bool checked = control_.kind() == Kind::kRadioItem
                       ? static_cast<widgets::RadioItem&>(control_).Selected()
                       : static_cast<widgets::RadioButton&>(control_).Checked();
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
};

}  // namespace

View* CreateRadioView(Control& control, ViewHost& host) { return new RadioView(control, host); }

}  // namespace rukt::win32

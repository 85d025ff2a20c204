#include "widgets/painters.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Radio items and radio buttons.
class RadioView : public PaintedButtonView {
 public:
  RadioView(Control& control, ViewHost& host) : PaintedButtonView(control, host, BS_RADIOBUTTON) {}

 protected:
  void Paint(widgets::Canvas& canvas, bool pressed) override {
    widgets::PaintRadio(canvas, control_, Client(), pressed, widgets::ControlsAbove(control_));
  }
  LRESULT CheckState() const override {
    bool checked = control_.kind() == widgets::Kind::kRadioItem
                       ? static_cast<const widgets::RadioItem&>(control_).Selected()
                       : static_cast<const widgets::RadioButton&>(control_).Checked();
    return checked ? BST_CHECKED : BST_UNCHECKED;
  }
};

}  // namespace

View* CreateRadioView(Control& control, ViewHost& host) { return new RadioView(control, host); }

}  // namespace rukt::win32

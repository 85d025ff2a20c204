#include "widgets/painters.h"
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

 private:
  widgets::CheckBox& Model() const { return static_cast<widgets::CheckBox&>(control_); }
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::win32

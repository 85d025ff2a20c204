#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class CheckBoxView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintCheckBox(canvas, static_cast<widgets::CheckBox&>(control_), Where(),
                           clicks_.Down());
  }
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::fltk

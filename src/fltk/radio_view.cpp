#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

// Radio items and radio buttons.
class RadioView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintRadio(canvas, control_, Where(), clicks_.Down(),
                        widgets::ControlsAbove(control_));
  }
};

}  // namespace

View* CreateRadioView(Control& control, ViewHost& host) { return new RadioView(control, host); }

}  // namespace rukt::fltk

#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class ButtonView : public ClickableView {
 public:
  using ClickableView::ClickableView;
  int handle(int event) override {
    if (event == FL_PUSH && IsMouse(event)) control_.Focus();
    return ClickableView::handle(event);
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintButton(canvas, static_cast<widgets::Button&>(control_), Where(), clicks_.Down());
  }
};

}  // namespace

View* CreateButtonView(Control& control, ViewHost& host) { return new ButtonView(control, host); }

}  // namespace rukt::fltk

#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class ImageView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintImage(canvas, static_cast<widgets::Image&>(control_), Where());
  }
};

}  // namespace

View* CreateImageView(Control& control, ViewHost& host) { return new ImageView(control, host); }

}  // namespace rukt::fltk

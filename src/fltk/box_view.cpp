#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

using widgets::Control;

BoxView::BoxView(Control& control, ViewHost& host) : Fl_Group(0, 0, 0, 0), View(control, host) {
  Place(*this, control.ScreenBounds());
}

void BoxView::draw() {
  if (damage() & ~FL_DAMAGE_CHILD) {
    PushClip();
    DrawBox();
    fl_pop_clip();
  }
  draw_children();
}

void BoxView::DrawBox() {
  FltkCanvas canvas = MakeCanvas();
  widgets::PaintGroupFrame(canvas, control_, LayoutOf(*this));
}

}  // namespace rukt::fltk

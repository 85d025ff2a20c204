#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

using widgets::Control;

BoxView::BoxView(Control& control, ViewHost& host)
    : Fl_Group(control.ScreenBounds().left, control.ScreenBounds().top,
               control.ScreenBounds().width, control.ScreenBounds().height),
      View(control, host) {}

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
  widgets::PaintGroupFrame(canvas, control_, {x(), y(), w(), h()});
}

}  // namespace rukt::fltk

#include "fltk/help_view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <utility>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/views.h"
#include "widgets/painters.h"

namespace rukt::fltk {
namespace {

constexpr int kBarWidth = 16;

}  // namespace

HelpView::HelpView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

void HelpView::SetBlocks(std::vector<help::Block> blocks) {
  pane_.SetBlocks(std::move(blocks));
  redraw();
}

widgets::Rect HelpView::Field() const {
  widgets::Rect where = LayoutOf(*this);
  return {where.left + 1, where.top + 1, where.width - 2 - kBarWidth, where.height - 2};
}

widgets::HelpPane& HelpView::Pane() {
  pane_.Layout(FltkTextMetrics{}, Field().width);
  return pane_;
}

void HelpView::ScrollTo(int top) {
  if (Pane().ScrollTo(top, Field().height)) redraw();
}

void HelpView::draw() {
  // A sunken field, as the window's edit boxes and list are.
  FltkCanvas canvas;
  widgets::DrawBevel(canvas, LayoutOf(*this), widgets::kShadow, widgets::kHighlight);
  Pane().Paint(canvas, Field());
  widgets::PaintScrollBar(canvas, Bar(), press_);
}

widgets::ScrollBar HelpView::Bar() {
  widgets::Rect where = LayoutOf(*this);
  return {{where.left + where.width - 1 - kBarWidth, where.top + 1, kBarWidth, where.height - 2},
          Pane().Height(),
          Field().height,
          pane_.Scrolled()};
}

int HelpView::handle(int event) {
  const int step = widgets::HelpPane::kStep;
  int page = std::max(step, Field().height - step);
  int top = Pane().Scrolled();
  int ey = rukt::fltk::Layout(Fl::event_y());
  switch (event) {
    case FL_MOUSEWHEEL:
      ScrollTo(top + Fl::event_dy() * 3 * step);
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_KEYBOARD:
      switch (Fl::event_key()) {
        case FL_Up:
          ScrollTo(top - step);
          return 1;
        case FL_Down:
          ScrollTo(top + step);
          return 1;
        case FL_Page_Up:
          ScrollTo(top - page);
          return 1;
        case FL_Page_Down:
        case ' ':
          ScrollTo(top + page);
          return 1;
        case FL_Home:
          ScrollTo(0);
          return 1;
        case FL_End:
          ScrollTo(pane_.Height());
          return 1;
        default:
          return 0;
      }
    case FL_PUSH: {
      Fl::focus(this);
      widgets::ScrollBar bar = Bar();
      if (rukt::fltk::Layout(Fl::event_x()) < bar.where.left ||
          pane_.MaxScroll(Field().height) == 0)
        return 1;
      press_ = bar.PartAt(ey);
      if (press_ == widgets::ScrollPart::kUp) ScrollTo(top - step);
      if (press_ == widgets::ScrollPart::kDown) ScrollTo(top + step);
      if (press_ == widgets::ScrollPart::kPageUp) ScrollTo(top - page);
      if (press_ == widgets::ScrollPart::kPageDown) ScrollTo(top + page);
      if (press_ == widgets::ScrollPart::kThumb) drag_offset_ = ey - bar.ThumbTop();
      redraw();
      return 1;
    }
    case FL_DRAG:
      if (press_ == widgets::ScrollPart::kThumb) ScrollTo(Bar().PositionAt(ey - drag_offset_));
      return 1;
    case FL_RELEASE:
      press_ = widgets::ScrollPart::kNone;
      redraw();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

}  // namespace rukt::fltk

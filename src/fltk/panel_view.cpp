#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class PanelView : public BoxView {
 public:
  using BoxView::BoxView;
  int handle(int event) override {
    int used = Fl_Group::handle(event);
    auto& panel = static_cast<widgets::Panel&>(control_);
    // Every report goes to the model, also over a child and the one FLTK sends after a
    // release: the model tells a real move by the position.
    if (event == FL_ENTER || event == FL_MOVE) {
      panel.MouseMove(Layout(Fl::event_x() - x()), Layout(Fl::event_y() - y()));
      return 1;
    }
    if (event == FL_LEAVE) panel.MouseLeave();
    return used;
  }

 protected:
  void DrawBox() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintPanel(canvas, LayoutOf(*this));
  }
};

}  // namespace

View* CreatePanelView(Control& control, ViewHost& host) { return new PanelView(control, host); }

}  // namespace rukt::fltk

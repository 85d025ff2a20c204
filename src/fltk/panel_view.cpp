#include "fltk/draw.h"
#include "fltk/view_parts.h"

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
      panel.MouseMove(Fl::event_x() - x(), Fl::event_y() - y());
      return 1;
    }
    if (event == FL_LEAVE) panel.MouseLeave();
    return used;
  }

 protected:
  void DrawBox() override {
    FillRect(x(), y(), w(), h(), kFace);
    DrawBevel(x(), y(), w(), h(), kHighlight, kShadow);
    DrawBevel(x() + 1, y() + 1, w() - 2, h() - 2, kShadow, kHighlight);
  }
};

}  // namespace

View* CreatePanelView(Control& control, ViewHost& host) { return new PanelView(control, host); }

}  // namespace rukt::fltk

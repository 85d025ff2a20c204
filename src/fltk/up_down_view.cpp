#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class UpDownView : public LeafView {
 public:
  using LeafView::LeafView;
  ~UpDownView() override { Fl::remove_timeout(Repeat, this); }

  int handle(int event) override {
    auto& up_down = static_cast<widgets::UpDown&>(control_);
    switch (event) {
      case FL_PUSH:
        if (!up_down.AcceptsInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        held_ = Fl::event_y() < y() + h() / 2 ? 1 : -1;
        redraw();
        up_down.Step(held_);
        Fl::add_timeout(0.4, Repeat, this);
        return 1;
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        Fl::remove_timeout(Repeat, this);
        held_ = 0;
        redraw();
        return 1;
      default:
        return 0;
    }
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintUpDown(canvas, static_cast<widgets::UpDown&>(control_), Where(), held_);
  }

 private:
  static void Repeat(void* data) {
    auto* view = static_cast<UpDownView*>(data);
    if (view->held_ == 0) return;
    static_cast<widgets::UpDown&>(view->control_).Step(view->held_);
    Fl::repeat_timeout(0.05, Repeat, data);
  }
  int held_ = 0;  // +1 or -1 while a half is held down
};

}  // namespace

View* CreateUpDownView(Control& control, ViewHost& host) { return new UpDownView(control, host); }

}  // namespace rukt::fltk

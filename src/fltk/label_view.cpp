#include <FL/Fl_Window.H>

#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;

// A label sizes itself to its text in the font we draw with, which may be wider than the
// one the layout was made for; the model's bounds give its place.
class LabelView : public LeafView {
 public:
  LabelView(Control& control, ViewHost& host) : LeafView(control, host) { Fit(); }
  int handle(int) override { return 0; }
  void Sync() override {
    View::Sync();
    Fit();
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintLabel(canvas, static_cast<widgets::Label&>(control_), Where());
  }

 private:
  void Fit() {
    auto& label = static_cast<widgets::Label&>(control_);
    int width = TextWidthUTF8(label.ShowsName() ? label.Caption() : DisplayText(label.Caption()),
                              label.Font());
    if (width == w()) return;
    if (Fl_Window* window = this->window()) window->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
    size(width, h());
    redraw();
  }
};

}  // namespace

View* CreateLabelView(Control& control, ViewHost& host) { return new LabelView(control, host); }

}  // namespace rukt::fltk

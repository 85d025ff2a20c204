#include "widgets/painters.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Push buttons and glyph buttons, in the layout's face colour on any theme.
class ButtonView : public PaintedButtonView {
 public:
  ButtonView(Control& control, ViewHost& host) : PaintedButtonView(control, host, BS_PUSHBUTTON) {}

 protected:
  void Paint(widgets::Canvas& canvas, bool pressed) override {
    widgets::PaintButton(canvas, static_cast<widgets::Button&>(control_), Client(), pressed);
  }
};

}  // namespace

View* CreateButtonView(Control& control, ViewHost& host) { return new ButtonView(control, host); }

}  // namespace rukt::win32

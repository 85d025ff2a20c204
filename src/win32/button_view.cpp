#include "widgets/painters.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// A push button painted by us, so it keeps the face colour of the layout on any theme.
class ButtonView : public View {
 public:
  ButtonView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_OWNERDRAW);
  }
  void Command(int code) override {
    // A drawn button reports the second press of a quick pair as a double click.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) control_.Click();
  }

  void DrawItem(const DRAWITEMSTRUCT& item) override {
    GdiCanvas canvas(item.hDC, host_.GetFonts(), host_.Images());
    widgets::PaintButton(canvas, static_cast<widgets::Button&>(control_), Client(),
                         (item.itemState & ODS_SELECTED) != 0);
  }
};

}  // namespace

View* CreateButtonView(Control& control, ViewHost& host) { return new ButtonView(control, host); }

}  // namespace rukt::win32

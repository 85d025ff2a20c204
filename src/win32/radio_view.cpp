#include "widgets/painters.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Radio items and radio buttons, painted by us.
class RadioView : public View {
 public:
  RadioView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_OWNERDRAW);
  }
  void Command(int code) override {
    // A drawn button reports the second press of a quick pair as a double click.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) control_.Click();
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    GdiCanvas canvas(item.hDC, host_.GetFonts(), host_.Images());
    widgets::PaintRadio(canvas, control_, Client(), (item.itemState & ODS_SELECTED) != 0,
                        host_.ControlsAbove(control_));
  }
};

}  // namespace

View* CreateRadioView(Control& control, ViewHost& host) { return new RadioView(control, host); }

}  // namespace rukt::win32

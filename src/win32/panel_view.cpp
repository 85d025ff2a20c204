#include "widgets/painters.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Panel1: the raised outer and the lowered inner bevel. The pointer's moves and its leaving
// reach the model through the main window, which sees them over the panel's children too.
class PanelView : public BoxView {
 public:
  using BoxView::BoxView;
  void Paint(HDC dc, const RECT&) override {
    PaintOn(dc, host_.GetFonts(), &host_.Images(),
            [&](widgets::Canvas& canvas) { widgets::PaintPanel(canvas, Client()); });
  }
};

}  // namespace

View* CreatePanelView(Control& control, ViewHost& host) { return new PanelView(control, host); }

}  // namespace rukt::win32

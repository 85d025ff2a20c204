#include "widgets/painters.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

class ImageView : public View {
 public:
  ImageView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"STATIC", SS_OWNERDRAW | SS_NOTIFY);
  }
  void Command(int code) override {
    if (code == STN_CLICKED) control_.Click();
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    PaintOn(item.hDC, host_.GetFonts(), &host_.Images(), [&](widgets::Canvas& canvas) {
      widgets::PaintImage(canvas, static_cast<widgets::Image&>(control_), Client());
    });
  }
};

}  // namespace

View* CreateImageView(Control& control, ViewHost& host) { return new ImageView(control, host); }

}  // namespace rukt::win32

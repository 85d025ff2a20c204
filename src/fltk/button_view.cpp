#include <FL/Fl_RGB_Image.H>

#include <string>

#include "fltk/draw.h"
#include "fltk/images.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;
using widgets::Kind;

class ButtonView : public ClickableView {
 public:
  using ClickableView::ClickableView;
  int handle(int event) override {
    if (event == FL_PUSH && IsMouse(event)) control_.Focus();
    return ClickableView::handle(event);
  }

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool focused = control_.Focused();
    bool down = clicks_.Down();
    int inset = focused ? 1 : 0;
    if (focused) {
      fl_color(kFrame);
      fl_rect(x(), y(), w(), h());
    }
    if (down && focused) {
      fl_color(kShadow);
      fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    } else {
      DrawButtonEdge(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset, false);
    }
    int shift = down ? 1 : 0;
    bool enabled = control_.Enabled();
    if (control_.kind() == Kind::kBitButton) {
      const std::string& glyph = static_cast<widgets::BitButton&>(control_).Glyph();
      if (Fl_RGB_Image* image = host_.Images().Glyph(glyph, enabled)) {
        image->draw(x() + (w() - image->w()) / 2 + shift, y() + (h() - image->h()) / 2 + shift);
      }
    } else {
      std::string caption = Caption();
      int width = TextWidthUTF8(caption, FontRole::kNormal);
      DrawText(caption, x() + (w() - width) / 2 + shift, TextTop(y(), h()) + shift,
               FontRole::kNormal, kWindowText, enabled);
    }
    if (focused) {
      int m = w() < 30 ? 3 : 4;
      DrawFocusRect(x() + m, y() + m, w() - 2 * m, h() - 2 * m);
    }
  }
};

}  // namespace

View* CreateButtonView(Control& control, ViewHost& host) { return new ButtonView(control, host); }

}  // namespace rukt::fltk

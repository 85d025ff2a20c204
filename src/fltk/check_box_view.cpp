#include <algorithm>
#include <string>

#include "fltk/draw.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;

class CheckBoxView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool enabled = control_.Enabled();
    bool checked = static_cast<widgets::CheckBox&>(control_).Checked();
    // A box held down shows the face colour, as the classic look does.
    DrawCheckBox(x(), y() + (h() - 13) / 2, checked, enabled && !clicks_.Down());
    DrawCaptionAndFocus(*this, control_, Caption());
  }
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

void DrawCaptionAndFocus(Fl_Widget& w, Control& control, const std::string& caption) {
  int text_x = w.x() + 17;
  int top = TextTop(w.y(), w.h());
  DrawText(caption, text_x, top, FontRole::kNormal, kWindowText, control.Enabled());
  if (control.Focused() && !caption.empty()) {
    int width = TextWidthUTF8(caption, FontRole::kNormal);
    DrawFocusRect(text_x - 1, top - 1, std::min(width + 3, w.x() + w.w() - text_x + 1), 14);
  }
}

}  // namespace rukt::fltk

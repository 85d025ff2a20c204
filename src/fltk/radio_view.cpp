#include <algorithm>
#include <string>

#include "fltk/draw.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;
using widgets::Kind;
using widgets::Rect;

// Radio items and radio buttons. A caption with a run of blanks followed by more text
// (".HTM" after the name box) keeps that trailing part clear of a control lying over the
// blanks, whatever the width of a blank in the font.
class RadioView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool enabled = control_.Enabled();
    DrawRadio(x(), y() + (h() - 12) / 2, Checked(), enabled && !clicks_.Down());
    std::string caption = Caption();
    std::size_t run = caption.find("  ");
    std::size_t tail = run == std::string::npos ? run : caption.find_first_not_of(' ', run);
    if (tail == std::string::npos) {
      DrawCaptionAndFocus(*this, control_, caption);
      return;
    }
    std::string head = caption.substr(0, run);
    std::string rest = caption.substr(tail);
    int text_x = x() + 17;
    int top = TextTop(y(), h());
    int head_end = text_x + TextWidthUTF8(head, FontRole::kNormal);
    int tail_x = text_x + TextWidthUTF8(caption.substr(0, tail), FontRole::kNormal);
    int tail_end = tail_x + TextWidthUTF8(rest, FontRole::kNormal);
    for (Control* above : host_.ControlsAbove(control_)) {
      Rect r = above->ScreenBounds();
      if (r.left >= head_end && r.left < tail_end) tail_x = std::max(tail_x, r.left + r.width + 3);
    }
    DrawText(head, text_x, top, FontRole::kNormal, kWindowText, enabled);
    DrawText(rest, tail_x, top, FontRole::kNormal, kWindowText, enabled);
    if (control_.Focused()) DrawFocusRect(text_x - 1, top - 1, head_end - text_x + 3, 14);
  }

 private:
  bool Checked() const {
    if (control_.kind() == Kind::kRadioItem) {
      return static_cast<const widgets::RadioItem&>(control_).Selected();
    }
    return static_cast<const widgets::RadioButton&>(control_).Checked();
  }
};

}  // namespace

View* CreateRadioView(Control& control, ViewHost& host) { return new RadioView(control, host); }

}  // namespace rukt::fltk

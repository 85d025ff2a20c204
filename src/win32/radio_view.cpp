#include <algorithm>
#include <string>

#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::FontRole;
using widgets::Kind;

// Radio items and radio buttons, drawn by us. A caption with a run of blanks followed by
// more text (".HTM" after the name box) keeps that trailing part clear of a control lying
// over the blanks, whatever the width of a blank in the font.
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
    const Fonts& f = host_.GetFonts();
    HDC dc = item.hDC;
    FillSolid(dc, item.rcItem, kFace);
    bool enabled = control_.Enabled();
    DrawMark(dc, f, item.rcItem, true, Checked(), enabled);
    std::wstring caption = Wide(control_.Caption());
    int text_x = item.rcItem.left + f.Px(17);
    int top = TextTop(f, item.rcItem);
    std::size_t run = caption.find(L"  ");
    std::size_t tail = run == std::wstring::npos ? run : caption.find_first_not_of(L' ', run);
    std::wstring head = tail == std::wstring::npos ? caption : caption.substr(0, run);
    int head_end = text_x + f.TextWidth(head, FontRole::kNormal);
    DrawLabelText(dc, f, head, text_x, top, kWindowText, enabled);
    if (tail != std::wstring::npos) {
      std::wstring rest = caption.substr(tail);
      int tail_x = text_x + f.TextWidth(caption.substr(0, tail), FontRole::kNormal);
      int tail_end = tail_x + f.TextWidth(rest, FontRole::kNormal);
      // In this control's coordinates: the place of a control above, relative to us.
      widgets::Rect self = control_.ScreenBounds();
      for (Control* above : host_.ControlsAbove(control_)) {
        widgets::Rect r = above->ScreenBounds();
        int left = item.rcItem.left + f.Px(r.left - self.left);
        int right = item.rcItem.left + f.Px(r.left + r.width - self.left);
        if (left >= head_end && left < tail_end) tail_x = std::max(tail_x, right + f.Px(3));
      }
      DrawLabelText(dc, f, rest, tail_x, top, kWindowText, enabled);
    }
    if (control_.Focused()) {
      RECT focus{text_x - 1, top - 1, head_end + 2, top + f.Px(13)};
      DrawFocusRect(dc, &focus);
    }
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

}  // namespace rukt::win32

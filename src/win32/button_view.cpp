#include <string>

#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::Kind;

// A push button drawn by us, so it keeps the face colour of the layout on any theme; a glyph
// button shows its image, the first while enabled, the second while not.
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
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool down = (item.itemState & ODS_SELECTED) != 0;
    bool focused = control_.Focused();
    FillSolid(dc, r, kFace);
    if (focused) {
      FrameRect(dc, &r, Brush(kBlack));
      InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED | DFCS_FLAT : 0));
    int shift = down ? 1 : 0;
    if (control_.kind() != Kind::kBitButton) {
      DrawCaption(dc, item.rcItem, shift);
    } else if (HBITMAP image = host_.Images().Glyph(
                   static_cast<widgets::BitButton&>(control_).Glyph(), control_.Enabled())) {
      BITMAP info{};
      GetObjectW(image, sizeof(info), &info);
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, image);
      BitBlt(dc,
             item.rcItem.left + (item.rcItem.right - item.rcItem.left - info.bmWidth) / 2 + shift,
             item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - info.bmHeight) / 2 + shift,
             info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
    }
    if (focused) {
      RECT focus = item.rcItem;
      int m = (focus.right - focus.left) < 30 ? 3 : 4;
      InflateRect(&focus, -m, -m);
      DrawFocusRect(dc, &focus);
    }
  }

 private:
  void DrawCaption(HDC dc, RECT r, int shift) {
    std::wstring caption = Wide(control_.Caption());
    OffsetRect(&r, shift, shift);
    HGDIOBJ old = SelectObject(dc, host_.GetFonts().Get(widgets::FontRole::kNormal));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control_.Enabled() ? kWindowText : kShadow);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
  }
};

}  // namespace

View* CreateButtonView(Control& control, ViewHost& host) { return new ButtonView(control, host); }

}  // namespace rukt::win32

#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kBoxClass[] = L"RuktBox";

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<BoxView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      if (view) view->Paint(dc, client);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    // The children's notifications belong to the main window, which knows every view.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

void RegisterBoxClass() { RegisterOurClass(kBoxClass, BoxProc, nullptr); }

BoxView::BoxView(widgets::Control& control, ViewHost& host) : View(control, host) {
  // Disabling the box window blocks its children's input without greying them.
  Create(kBoxClass, WS_CLIPCHILDREN);
}

void BoxView::Paint(HDC dc, const RECT& client) {
  FillSolid(dc, client, kFace);
  const Fonts& fonts = host_.GetFonts();
  HGDIOBJ old = SelectObject(dc, fonts.Get(widgets::FontRole::kNormal));
  std::wstring caption = Wide(control_.Caption());
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  // The frame runs through the middle of the caption's line.
  int mid = extent.cy / 2;
  RECT frame{client.left, client.top + mid, client.right, client.bottom};
  FillSolid(dc, {frame.left, frame.top, frame.right, frame.top + 1}, kBlack);
  FillSolid(dc, {frame.left, frame.top, frame.left + 1, frame.bottom}, kBlack);
  FillSolid(dc, {frame.left, frame.bottom - 1, frame.right, frame.bottom}, kBlack);
  FillSolid(dc, {frame.right - 1, frame.top, frame.right, frame.bottom}, kBlack);
  if (!caption.empty()) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kFace);
    SetTextColor(dc, kWindowText);
    int left = fonts.Px(8);
    RECT text{left, client.top, left + extent.cx, client.top + extent.cy};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

}  // namespace rukt::win32

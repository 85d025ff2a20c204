#include "text/wide.h"
#include "widgets/painters.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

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

void BoxView::SyncContent() {
  std::wstring text = text::WideForShowing(control_.Caption());
  if (WindowText(hwnd_) != text) SetWindowTextW(hwnd_, text.c_str());
}

void BoxView::Paint(HDC dc, const RECT&) {
  PaintOn(dc, host_.GetFonts(), &host_.Images(),
          [&](widgets::Canvas& canvas) { widgets::PaintGroupFrame(canvas, control_, Client()); });
}

}  // namespace rukt::win32

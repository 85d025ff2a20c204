#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// The system's spinner, painted by us: it keeps its role, its presses and their repeats, and
// only reports which arrow was pressed; the position is the model's, kept in its edit box.
// Its own position stays mid-range, so it never stops at an end of its own.
class UpDownView : public View {
 public:
  static constexpr int kMiddle = 50;
  UpDownView(Control& control, ViewHost& host) : View(control, host) {
    Create(UPDOWN_CLASSW, 0);
    SendMessageW(hwnd_, UDM_SETRANGE32, 0, 2 * kMiddle);
    SendMessageW(hwnd_, UDM_SETPOS32, 0, kMiddle);
    SetWindowSubclass(hwnd_, PaintProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }
  ~UpDownView() override { RemoveWindowSubclass(hwnd_, PaintProc, 0); }

  LRESULT Notify(const NMHDR& header) override {
    if (header.code != UDN_DELTAPOS) return 0;
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    if (change.iDelta != 0)
      static_cast<widgets::UpDown&>(control_).Step(change.iDelta > 0 ? 1 : -1);
    return TRUE;  // the position stays where it is
  }

 private:
  // +1 or -1 while the upper or lower arrow is held down: the spinner holds the pointer from
  // the press to the release and shows the arrow under it pressed.
  int Held() const {
    if (GetCapture() != hwnd_) return 0;
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(hwnd_, &at);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!PtInRect(&client, at)) return 0;
    return host_.GetFonts().Layout(at.y) < control_.Bounds().height / 2 ? 1 : -1;
  }

  static LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR data) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT && message != WM_PRINTCLIENT)
      return DefSubclassProc(hwnd, message, wparam, lparam);
    auto* self = reinterpret_cast<UpDownView*>(data);
    PAINTSTRUCT paint;
    HDC dc = message == WM_PAINT ? BeginPaint(hwnd, &paint) : reinterpret_cast<HDC>(wparam);
    PaintOn(dc, self->host_.GetFonts(), nullptr, [&](widgets::Canvas& canvas) {
      widgets::PaintUpDown(canvas, static_cast<widgets::UpDown&>(self->control_), self->Client(),
                           self->Held());
    });
    if (message == WM_PAINT) EndPaint(hwnd, &paint);
    return 0;
  }
};

}  // namespace

View* CreateUpDownView(Control& control, ViewHost& host) { return new UpDownView(control, host); }

}  // namespace rukt::win32

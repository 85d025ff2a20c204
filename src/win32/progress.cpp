#include "win32/progress.h"

#include <windows.h>

#include <string>
#include <utility>

#include "widgets/painters.h"
#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kProgressClass[] = L"RuktProgress";
constexpr UINT kTickMs = 50;
constexpr int kCancelId = 1;

// In layout pixels, scaled when the window is made.
using Layout = widgets::ProgressLayout;

// The one display's ticks: a thread timer's procedure has no place for our own data.
Win32RunDisplay* ticking = nullptr;
std::function<void()>* tick_of_ticking = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  // A copy: the tick may stop the ticks.
  if (tick_of_ticking && *tick_of_ticking) {
    std::function<void()> tick = *tick_of_ticking;
    tick();
  }
}

class ProgressView : public widgets::ProgressWindow {
 public:
  ProgressView(const Fonts& fonts, std::string folder, std::function<void()> cancel)
      : fonts_(fonts), folder_(std::move(folder)), cancel_(std::move(cancel)) {
    RegisterOurClass(kProgressClass, Proc, Brush(kFace));
    // The Cancel button is the system's own, which the painter must not cover.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame{0, 0, fonts.Px(Layout::kWidth), fonts.Px(Layout::kHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Owned by the active window (the main one), so it stays above it, which keeps its input.
    HWND owner = GetActiveWindow();
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kProgressClass, L"RUK Tolvane", style,
                            area.left + (area.right - area.left - w) / 2,
                            area.top + (area.bottom - area.top - h) / 2, w, h, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
    const widgets::Rect place = widgets::ProgressButton();
    button_ = CreateWindowExW(0, L"BUTTON", L"\x30AD\x30E3\x30F3\x30BB\x30EB",
                              WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, fonts.Px(place.left),
                              fonts.Px(place.top), fonts.Px(place.width), fonts.Px(place.height),
                              hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)),
                              GetModuleHandleW(nullptr), nullptr);
    SendMessageW(button_, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fonts.Get(widgets::FontRole::kNormal)), FALSE);
    LogEvent("progress shown");
    // Shown without taking the focus from the window the user works in.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
  }
  ~ProgressView() override {
    DestroyWindow(hwnd_);
    LogEvent("progress closed");
  }
  ProgressView(const ProgressView&) = delete;
  ProgressView& operator=(const ProgressView&) = delete;

  void SetProgress(int done, int total) override {
    if (done == done_ && total == total_) return;
    done_ = done;
    total_ = total;
    LogEvent("progress " + widgets::ProgressText(done_, total_));
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

 private:
  void Cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    LogEvent("progress cancel");
    EnableWindow(button_, FALSE);
    // The window stays until the run has stopped; the owner closes it then.
    cancel_();
  }

  void Paint(HDC dc) {
    GdiCanvas canvas(dc, fonts_);
    widgets::PaintProgress(
        canvas, {.folder = folder_, .done = done_, .total = total_, .cancelled = cancelled_});
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ProgressView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == kCancelId && HIWORD(wparam) == BN_CLICKED) self->Cancel();
        return 0;
      case WM_CLOSE:
        self->Cancel();
        return 0;
      case WM_ACTIVATE:
        // Shown inactive; the checks wait for a click to make it the window keys go to.
        if (LOWORD(wparam) != WA_INACTIVE) LogEvent("progress active");
        return DefWindowProcW(hwnd, message, wparam, lparam);
      case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wparam), kFace);
        return reinterpret_cast<LRESULT>(Brush(kFace));
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        self->Paint(dc);
        EndPaint(hwnd, &paint);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  const Fonts& fonts_;
  std::string folder_;  // UTF-8
  std::function<void()> cancel_;
  HWND hwnd_ = nullptr;
  HWND button_ = nullptr;
  int done_ = 0;
  int total_ = 0;
  bool cancelled_ = false;
};

}  // namespace

Win32RunDisplay::~Win32RunDisplay() { StopTicks(); }

std::unique_ptr<widgets::ProgressWindow> Win32RunDisplay::ShowProgress(
    std::string_view folder, std::function<void()> cancel) {
  return std::make_unique<ProgressView>(fonts_, std::string(folder), std::move(cancel));
}

void Win32RunDisplay::StartTicks(std::function<void()> tick) {
  tick_ = std::move(tick);
  ticking = this;
  tick_of_ticking = &tick_;
  if (!timer_) timer_ = SetTimer(nullptr, 0, kTickMs, OnTimer);
}

void Win32RunDisplay::StopTicks() {
  tick_ = nullptr;
  if (timer_) KillTimer(nullptr, static_cast<UINT_PTR>(timer_));
  timer_ = 0;
  if (ticking == this) {
    ticking = nullptr;
    tick_of_ticking = nullptr;
  }
}

}  // namespace rukt::win32

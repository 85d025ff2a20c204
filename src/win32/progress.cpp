#include "win32/progress.h"

#include <windows.h>

#include <string>
#include <utility>

#include "text/wide.h"
#include "ui/event_log.h"
#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kProgressClass[] = L"RuktProgress";
constexpr UINT kTickMs = 50;

// In layout pixels, scaled when the window is made.
using Layout = widgets::ProgressLayout;
// The folder's line.
constexpr widgets::Rect kTextPlace{Layout::kMargin, Layout::kMargin,
                                   Layout::kWidth - 2 * Layout::kMargin, 14};

// The one display's ticks: a thread timer's procedure has no place for our own data.
Win32RunDisplay* ticking = nullptr;
// Points at the tick_ member of the display in `ticking`, so it must be cleared before that
// display goes; StopTicks does this, also from the destructor.
std::function<void()>* tick_of_ticking = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  // A copy: the tick may stop the ticks.
  if (tick_of_ticking && *tick_of_ticking) {
    // StopTicks empties tick_, which would destroy the callable in the middle of its own call if
    // it ran through the pointer.
    std::function<void()> tick = *tick_of_ticking;
    tick();
  }
}

class ProgressView : public widgets::ProgressWindow {
 public:
  ProgressView(const Fonts& fonts, std::string folder, std::function<void()> cancel)
      : fonts_(fonts), folder_(std::move(folder)), cancel_(std::move(cancel)) {
    state_.folder = folder_;
    RegisterOurClass(kProgressClass, OwnProc<ProgressView>, Brush(kFace));
    // Owned by the active window (the main one), so it stays above it, which keeps its input.
    hwnd_ = CreateOwnWindow(
        kProgressClass, L"RUK Tolvane", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
        WS_EX_DLGMODALFRAME, {fonts.Px(Layout::kWidth), fonts.Px(Layout::kHeight)},
        GetActiveWindow(), this);
    // The folder and the count are a static text too and the Cancel button a real button, for
    // screen readers; each paints its own part of the picture.
    text_ = CreateChild(hwnd_, fonts, L"STATIC", Text(), SS_OWNERDRAW | SS_NOPREFIX, kTextPlace);
    button_ = CreateChild(hwnd_, fonts, L"BUTTON", L"\x30AD\x30E3\x30F3\x30BB\x30EB", BS_PUSHBUTTON,
                          widgets::ProgressButton());
    // Shown without taking the focus from the window the user works in.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    LogChildPlace("progress", "Cancel", button_);
  }
  ~ProgressView() override { DestroyWindow(hwnd_); }
  ProgressView(const ProgressView&) = delete;
  ProgressView& operator=(const ProgressView&) = delete;

  void SetProgress(int done, int total) override {
    if (done == state_.done && total == state_.total) return;
    state_.done = done;
    state_.total = total;
    SetWindowTextW(text_, Text().c_str());
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  HWND Handle() const { return hwnd_; }
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_COMMAND:
        if (reinterpret_cast<HWND>(lparam) == button_ && HIWORD(wparam) == BN_CLICKED) Cancel();
        return 0;
      case WM_CLOSE:
        Cancel();
        return 0;
      case WM_ACTIVATE:
        // Shown inactive; the checks wait for a click to make it the window keys go to.
        if (LOWORD(wparam) != WA_INACTIVE) ui::LogEvent("progress active");
        return DefWindowProcW(hwnd_, message, wparam, lparam);
      case WM_NOTIFY: {
        const widgets::Rect place = widgets::ProgressButton();
        return CustomDrawButton(
            *reinterpret_cast<const NMHDR*>(lparam), fonts_, nullptr,
            [&](widgets::Canvas& canvas, bool pressed) { Paint(canvas, pressed); },
            {place.left, place.top});
      }
      case WM_DRAWITEM:
        PaintOn(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hDC, fonts_, nullptr,
                [&](widgets::Canvas& canvas) { Paint(canvas, false); },
                {kTextPlace.left, kTextPlace.top});
        return TRUE;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        PaintOn(dc, fonts_, nullptr, [&](widgets::Canvas& canvas) { Paint(canvas, false); });
        EndPaint(hwnd_, &paint);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    }
  }

 private:
  void Cancel() {
    if (state_.cancelled) return;
    state_.cancelled = true;
    EnableWindow(button_, FALSE);
    // The window stays until the run has stopped; the owner closes it then.
    cancel_();
  }

  std::wstring Text() const {
    std::string count = widgets::ProgressText(state_.done, state_.total);
    return text::WideForShowing(folder_ + (count.empty() ? "" : "  " + count));
  }

  void Paint(widgets::Canvas& canvas, bool pressed) {
    widgets::ProgressState state = state_;
    state.pressed = pressed;
    widgets::PaintProgress(canvas, state);
  }

 private:
  const Fonts& fonts_;
  std::string folder_;  // UTF-8
  std::function<void()> cancel_;
  HWND hwnd_ = nullptr;
  HWND text_ = nullptr;
  HWND button_ = nullptr;
  widgets::ProgressState state_;  // the Cancel button's press comes from the button
};

}  // namespace

// Stops the timer and clears the file-level pointers before tick_ is destroyed.
Win32RunDisplay::~Win32RunDisplay() { StopTicks(); }

std::unique_ptr<widgets::ProgressWindow> Win32RunDisplay::ShowProgress(
    std::string_view folder, std::function<void()> cancel) {
  return std::make_unique<ProgressView>(fonts_, std::string(folder), std::move(cancel));
}

// Called again while ticking, it swaps the callback and keeps the running timer. If SetTimer
// fails, timer_ stays 0 and the next call tries again.
void Win32RunDisplay::StartTicks(std::function<void()> tick) {
  tick_ = std::move(tick);
  ticking = this;
  tick_of_ticking = &tick_;
  if (!timer_) timer_ = SetTimer(nullptr, 0, kTickMs, OnTimer);
}

// A second call finds nothing left to do. A WM_TIMER already in the queue may still arrive after
// KillTimer; OnTimer then finds a null pointer and does nothing. The pointers are cleared only if
// they are this display's own.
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

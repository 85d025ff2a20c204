#include "win32/progress.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kProgressClass[] = L"RuktProgress";
constexpr UINT kTickMs = 50;
constexpr int kCancelId = 1;

// In layout pixels, scaled when the window is made.
using Layout = widgets::ProgressLayout;
constexpr int kWidth = Layout::kWidth;
constexpr int kHeight = Layout::kHeight;
constexpr int kMargin = Layout::kMargin;
constexpr int kBarTop = Layout::kBarTop;
constexpr int kBarHeight = Layout::kBarHeight;
constexpr int kButtonWidth = Layout::kButtonWidth;
constexpr int kButtonHeight = Layout::kButtonHeight;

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
  ProgressView(const Fonts& fonts, std::wstring folder, std::function<void()> cancel)
      : fonts_(fonts), folder_(std::move(folder)), cancel_(std::move(cancel)) {
    RegisterOurClass(kProgressClass, Proc, Brush(kFace));
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, fonts.Px(kWidth), fonts.Px(kHeight)};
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
    button_ = CreateWindowExW(
        0, L"BUTTON", L"\x30AD\x30E3\x30F3\x30BB\x30EB", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
        fonts.Px((kWidth - kButtonWidth) / 2), fonts.Px(kHeight - kMargin - kButtonHeight),
        fonts.Px(kButtonWidth), fonts.Px(kButtonHeight), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), GetModuleHandleW(nullptr),
        nullptr);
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
    LogEvent("progress " + Utf8(Text()));
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

 private:
  // No count until the run has told one: a generator may never tell.
  std::wstring Text() const {
    return total_ > 0 ? std::to_wstring(done_) + L" / " + std::to_wstring(total_) : std::wstring();
  }

  void Cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    LogEvent("progress cancel");
    EnableWindow(button_, FALSE);
    // The window stays until the run has stopped; the owner closes it then.
    cancel_();
  }

  void Paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    FillSolid(dc, client, kFace);
    HGDIOBJ old = SelectObject(dc, fonts_.Get(widgets::FontRole::kNormal));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWindowText);
    const int margin = fonts_.Px(kMargin);
    RECT folder{margin, margin, client.right - margin, fonts_.Px(kBarTop) - 2};
    DrawTextW(dc, folder_.c_str(), static_cast<int>(folder_.size()), &folder,
              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    RECT bar{margin, fonts_.Px(kBarTop), client.right - margin,
             fonts_.Px(kBarTop) + fonts_.Px(kBarHeight)};
    DrawBevel(dc, bar, kShadow, kHighlight);
    RECT inner{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
    FillSolid(dc, inner, kWindow);
    RECT filled = inner;
    filled.right = inner.left;
    if (total_ > 0)
      filled.right += static_cast<LONG>(static_cast<long long>(inner.right - inner.left) *
                                        std::min(done_, total_) / total_);
    FillSolid(dc, filled, kNavy);
    // Black on the empty part, white on the filled one.
    const std::wstring text = Text();
    RECT empty = inner;
    empty.left = filled.right;
    for (const auto& [part, colour] : {std::pair{empty, kWindowText}, std::pair{filled, kWindow}}) {
      if (part.right <= part.left) continue;
      HRGN clip = CreateRectRgnIndirect(&part);
      SelectClipRgn(dc, clip);
      SetTextColor(dc, colour);
      RECT centred = inner;
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &centred,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      SelectClipRgn(dc, nullptr);
      DeleteObject(clip);
    }
    SelectObject(dc, old);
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
  std::wstring folder_;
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
  return std::make_unique<ProgressView>(fonts_, Wide(folder), std::move(cancel));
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

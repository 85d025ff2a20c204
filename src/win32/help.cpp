#include "win32/help.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "help/document.h"
#include "text/wide.h"
#include "widgets/help_pane.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kHelpClass[] = L"RuktHelp";
constexpr wchar_t kTextClass[] = L"RuktHelpText";
using Layout = widgets::HelpWindowLayout;

// The text pane: the shared pane's drawing, scrolled by the system's own scroll bar, whose
// units are layout pixels.
class TextPane {
 public:
  explicit TextPane(const Fonts& fonts) : fonts_(fonts) {}

  void SetBlocks(HWND hwnd, std::vector<help::Block> blocks) {
    pane_.SetBlocks(std::move(blocks));
    Layout(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_SIZE:
        Layout(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        widgets::Size field = Field(hwnd);
        // A pixel over, so that no scaled edge leaves the client's last column unpainted.
        PaintOn(dc, fonts_, nullptr, [&](widgets::Canvas& canvas) {
          pane_.Paint(canvas, {0, 0, field.width + 1, field.height + 1});
        });
        EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd, SB_VERT, &info);
        const int step = widgets::HelpPane::kStep;
        int page = std::max(step, static_cast<int>(info.nPage) - step);
        int top = pane_.Scrolled();
        switch (LOWORD(wparam)) {
          case SB_LINEUP:
            ScrollTo(hwnd, top - step);
            break;
          case SB_LINEDOWN:
            ScrollTo(hwnd, top + step);
            break;
          case SB_PAGEUP:
            ScrollTo(hwnd, top - page);
            break;
          case SB_PAGEDOWN:
            ScrollTo(hwnd, top + page);
            break;
          case SB_TOP:
            ScrollTo(hwnd, 0);
            break;
          case SB_BOTTOM:
            ScrollTo(hwnd, pane_.Height());
            break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION:
            ScrollTo(hwnd, info.nTrackPos);
            break;
          default:
            break;
        }
        return 0;
      }
      case WM_MOUSEWHEEL: {
        int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
        ScrollTo(hwnd, pane_.Scrolled() - notches * 3 * widgets::HelpPane::kStep);
        return 0;
      }
      case WM_KEYDOWN: {
        WPARAM code = wparam == VK_UP                           ? SB_LINEUP
                      : wparam == VK_DOWN                       ? SB_LINEDOWN
                      : wparam == VK_PRIOR                      ? SB_PAGEUP
                      : wparam == VK_NEXT || wparam == VK_SPACE ? SB_PAGEDOWN
                      : wparam == VK_HOME                       ? SB_TOP
                      : wparam == VK_END                        ? SB_BOTTOM
                                                                : static_cast<WPARAM>(-1);
        if (code != static_cast<WPARAM>(-1)) SendMessageW(hwnd, WM_VSCROLL, code, 0);
        return 0;
      }
      case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

 private:
  // The client area in layout pixels.
  widgets::Size Field(HWND hwnd) const {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {fonts_.Layout(client.right), fonts_.Layout(client.bottom)};
  }

  void Layout(HWND hwnd) {
    widgets::Size field = Field(hwnd);
    pane_.Layout(Win32TextMetrics(fonts_), field.width);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = pane_.Height() - 1;
    info.nPage = static_cast<UINT>(std::max(1, field.height));
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    ScrollTo(hwnd, pane_.Scrolled());
  }

  void ScrollTo(HWND hwnd, int top) {
    bool moved = pane_.ScrollTo(top, Field(hwnd).height);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = pane_.Scrolled();
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    if (moved) InvalidateRect(hwnd, nullptr, TRUE);
  }

  const Fonts& fonts_;
  widgets::HelpPane pane_;
};

LRESULT CALLBACK TextProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* pane = reinterpret_cast<TextPane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!pane || message == WM_NCCREATE) return DefWindowProcW(hwnd, message, wparam, lparam);
  return pane->Handle(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) ShowWindow(hwnd, SW_HIDE);  // its one button, Close
      return 0;
    case WM_CLOSE:
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

std::wstring PlainText(const std::vector<help::Block>& blocks) {
  std::u32string text;
  for (const help::Block& block : blocks) {
    if (!text.empty()) text += block.heading != 0 ? U"\n\n\n" : U"\n\n";
    if (block.heading != 0) text += U"\u25A0 ";  // ■
    for (const help::Styled& styled : block.text) text += styled.c;
  }
  if (!text.empty()) text += U'\n';
  std::wstring wide = text::WideFromUtf8(help::ToUtf8(text));
  std::wstring crlf;
  for (wchar_t w : wide) {
    if (w == L'\n') crlf += L'\r';
    crlf += w;
  }
  return crlf;
}

std::wstring HelpText(std::string_view html) { return PlainText(help::ParseHelp(html)); }

std::wstring MissingHelpText(const std::wstring& file) {
  return PlainText(help::MissingHelp(text::Utf8FromWide(file)));
}

Win32Help::Win32Help(const Fonts& fonts) : fonts_(fonts) {}

Win32Help::~Win32Help() {
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  delete static_cast<TextPane*>(pane_);
}

bool Win32Help::Help(const platform::Path& help_file, widgets::HelpCommand command,
                     const std::string&) {
  if (command == widgets::HelpCommand::kMacro) return true;
  if (!window_) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterOurClass(kHelpClass, HelpProc, Brush(kFace));
    RegisterOurClass(kTextClass, TextProc, nullptr);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, fonts_.Px(Layout::kClient.width), fonts_.Px(Layout::kClient.height)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(0, kHelpClass, L"RUK Tolvane \x30D8\x30EB\x30D7", style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    auto* pane = new TextPane(fonts_);
    pane_ = pane;
    const widgets::Rect& at = Layout::kPane;
    HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, kTextClass, L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, fonts_.Px(at.left),
                                fonts_.Px(at.top), fonts_.Px(at.width), fonts_.Px(at.height),
                                window, nullptr, instance, pane);
    HWND close = CreateChild(window, fonts_, L"BUTTON", text::WideForShowing(Layout::kCloseCaption),
                             BS_PUSHBUTTON | WS_TABSTOP, Layout::kClose);
    window_ = window;
    text_ = text;
    close_ = close;
    LogChildPlace("help", "Close", close);
  }
  std::vector<help::Block> blocks = widgets::LoadHelp(help_file);
  HWND text = static_cast<HWND>(text_);
  // The plain text as the pane's own, for whatever reads windows' texts.
  SetWindowTextW(text, PlainText(blocks).c_str());
  static_cast<TextPane*>(pane_)->SetBlocks(text, std::move(blocks));
  ShowWindow(static_cast<HWND>(window_), SW_SHOWNORMAL);
  SetForegroundWindow(static_cast<HWND>(window_));
  SetFocus(text);
  return true;
}

void Win32Help::Hide() {
  if (window_) ShowWindow(static_cast<HWND>(window_), SW_HIDE);
}

}  // namespace rukt::win32

#include "win32/help.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "help/document.h"
#include "text/wide.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kHelpClass[] = L"RuktHelp";
constexpr wchar_t kTextClass[] = L"RuktHelpText";
constexpr int kWidth = 520;
constexpr int kHeight = 460;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 8;
constexpr int kTextMargin = 10;
constexpr std::size_t kMaxHelpBytes = 1 << 20;

bool ReadFile(const std::wstring& path, std::string* contents) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && contents->size() <= kMaxHelpBytes)
    contents->append(buffer, n);
  bool ok = !std::ferror(file) && contents->size() <= kMaxHelpBytes;
  std::fclose(file);
  return ok;
}

// The text pane: the blocks wrapped to its width, drawn on white, scrolled by the system's
// own scroll bar.
class TextPane {
 public:
  TextPane(const Fonts& fonts) : fonts_(fonts) {
    const std::wstring& face = fonts.Face();
    auto make = [&](int layout_height, bool bold) {
      return CreateFontW(-fonts.Px(layout_height), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                         FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    };
    normal_ = make(13, false);
    bold_ = make(13, true);
    heading1_ = make(18, true);
    heading2_ = make(15, true);
  }
  ~TextPane() {
    for (HFONT font : {normal_, bold_, heading1_, heading2_}) DeleteObject(font);
  }
  TextPane(const TextPane&) = delete;
  TextPane& operator=(const TextPane&) = delete;

  void SetBlocks(HWND hwnd, std::vector<help::Block> blocks) {
    blocks_ = std::move(blocks);
    laid_out_width_ = -1;
    top_ = 0;
    Layout(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_SIZE:
        laid_out_width_ = -1;
        Layout(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      case WM_PAINT:
        Paint(hwnd);
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd, SB_VERT, &info);
        int step = fonts_.Px(20);
        int page = std::max(step, static_cast<int>(info.nPage) - step);
        switch (LOWORD(wparam)) {
          case SB_LINEUP:
            ScrollTo(hwnd, top_ - step);
            break;
          case SB_LINEDOWN:
            ScrollTo(hwnd, top_ + step);
            break;
          case SB_PAGEUP:
            ScrollTo(hwnd, top_ - page);
            break;
          case SB_PAGEDOWN:
            ScrollTo(hwnd, top_ + page);
            break;
          case SB_TOP:
            ScrollTo(hwnd, 0);
            break;
          case SB_BOTTOM:
            ScrollTo(hwnd, total_height_);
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
        ScrollTo(hwnd, top_ - notches * 3 * fonts_.Px(20));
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

  int Scrolled() const { return top_; }

 private:
  struct Placed {
    std::size_t block;
    help::Line line;
    int y;
    int height;
  };

  HFONT FontOf(int heading, bool bold) const {
    if (heading == 1) return heading1_;
    if (heading == 2) return heading2_;
    return bold ? bold_ : normal_;
  }

  int CharWidth(HDC dc, char32_t c, HFONT font) {
    auto [it, added] = widths_.try_emplace({c, font}, 0);
    if (added) {
      std::wstring text = text::WideFromUtf8(help::ToUtf8(std::u32string(1, c)));
      SIZE size{};
      SelectObject(dc, font);
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      it->second = size.cx;
    }
    return it->second;
  }

  int LineHeight(HDC dc, HFONT font, int heading) {
    SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight + fonts_.Px(heading == 0 ? 3 : 4);
  }

  void Layout(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int width = std::max(1, static_cast<int>(client.right) - 2 * fonts_.Px(kTextMargin));
    if (width == laid_out_width_) return;
    laid_out_width_ = width;
    placed_.clear();
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, normal_);
    int y = fonts_.Px(kTextMargin);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const help::Block& block = blocks_[b];
      int line_height = LineHeight(dc, FontOf(block.heading, block.heading != 0), block.heading);
      if (block.heading != 0 && b > 0) y += line_height / 2;
      auto char_width = [&](char32_t c, bool bold) {
        return CharWidth(dc, c, FontOf(block.heading, bold));
      };
      for (const help::Line& line : help::Wrap(block, width, char_width)) {
        placed_.push_back({b, line, y, line_height});
        y += line_height;
      }
      y += line_height / 2;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    total_height_ = y + fonts_.Px(kTextMargin);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = total_height_ - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(1, client.bottom));
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    ScrollTo(hwnd, top_);
  }

  void ScrollTo(HWND hwnd, int top) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int most = std::max(0, total_height_ - static_cast<int>(client.bottom));
    int clamped = std::clamp(top, 0, most);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = clamped;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    if (clamped == top_) return;
    top_ = clamped;
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  void Paint(HWND hwnd) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, Brush(kWindow));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, normal_);
    for (const Placed& placed : placed_) {
      int top = placed.y - top_;
      if (top + placed.height < paint.rcPaint.top || top > paint.rcPaint.bottom) continue;
      const help::Block& block = blocks_[placed.block];
      SetTextColor(dc, block.heading != 0 ? RGB(0, 0, 0x80) : kWindowText);
      int pen = fonts_.Px(kTextMargin);
      for (std::size_t i = placed.line.begin; i < placed.line.end;) {
        bool bold = block.text[i].bold;
        HFONT font = FontOf(block.heading, bold);
        std::u32string run;
        int run_width = 0;
        std::size_t j = i;
        for (; j < placed.line.end && block.text[j].bold == bold; ++j) {
          run += block.text[j].c;
          run_width += CharWidth(dc, block.text[j].c, font);
        }
        SelectObject(dc, font);
        std::wstring wide = text::WideFromUtf8(help::ToUtf8(run));
        TextOutW(dc, pen, top, wide.c_str(), static_cast<int>(wide.size()));
        pen += run_width;
        i = j;
      }
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &paint);
  }

  const Fonts& fonts_;
  HFONT normal_ = nullptr;
  HFONT bold_ = nullptr;
  HFONT heading1_ = nullptr;
  HFONT heading2_ = nullptr;
  std::map<std::pair<char32_t, HFONT>, int> widths_;
  std::vector<help::Block> blocks_;
  std::vector<Placed> placed_;
  int laid_out_width_ = -1;
  int total_height_ = 0;
  int top_ = 0;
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
  const std::wstring& path = help_file.Native();
  if (!window_) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterOurClass(kHelpClass, HelpProc, Brush(kFace));
    RegisterOurClass(kTextClass, TextProc, nullptr);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, fonts_.Px(kWidth), fonts_.Px(kHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(0, kHelpClass, L"RUK Tolvane \x30D8\x30EB\x30D7", style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    int margin = fonts_.Px(kMargin);
    int button_h = fonts_.Px(kButtonHeight);
    int client_w = fonts_.Px(kWidth);
    int client_h = fonts_.Px(kHeight);
    auto* pane = new TextPane(fonts_);
    pane_ = pane;
    HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, kTextClass, L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, margin, margin,
                                client_w - 2 * margin, client_h - 3 * margin - button_h, window,
                                nullptr, instance, pane);
    HWND close = CreateChild(window, fonts_, L"BUTTON", L"\x9589\x3058\x308B",  // 閉じる
                             BS_PUSHBUTTON | WS_TABSTOP,
                             {kWidth - kMargin - kButtonWidth, kHeight - kMargin - kButtonHeight,
                              kButtonWidth, kButtonHeight});
    window_ = window;
    text_ = text;
    close_ = close;
  }
  std::string contents;
  std::vector<help::Block> blocks = ReadFile(path, &contents)
                                        ? help::ParseHelp(contents)
                                        : help::MissingHelp(text::Utf8FromWide(path));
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

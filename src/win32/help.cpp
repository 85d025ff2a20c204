#include "win32/help.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

constexpr wchar_t kHelpClass[] = L"RuktHelp";
constexpr int kWidth = 520;
constexpr int kHeight = 460;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 8;
constexpr int kCloseId = 1;

std::wstring FromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Ends the text with exactly `count` line ends (none at the very start).
void EndLines(std::string& out, int count) {
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  if (out.empty()) return;
  out.append(static_cast<std::size_t>(count), '\n');
}

bool ReadFile(const std::wstring& path, std::string* contents) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents->append(buffer, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kCloseId && HIWORD(wparam) == BN_CLICKED) ShowWindow(hwnd, SW_HIDE);
      return 0;
    case WM_CLOSE:
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    case WM_CTLCOLORSTATIC:  // the read-only text
      SetBkColor(reinterpret_cast<HDC>(wparam), kWindow);
      SetTextColor(reinterpret_cast<HDC>(wparam), kWindowText);
      return reinterpret_cast<LRESULT>(Brush(kWindow));
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

std::wstring HelpText(std::string_view html) {
  std::string out;
  bool in_head = false;
  bool space = false;
  for (std::size_t i = 0; i < html.size();) {
    char c = html[i];
    if (c == '<') {
      std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      std::string tag = Lower(html.substr(i + 1, end - i - 1));
      std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
      i = end + 1;
      if (name == "head") in_head = true;
      if (name == "/head") in_head = false;
      if (name == "br" || name == "br/") {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
      } else if (name == "p" || name == "/p" || name == "/h1" || name == "/h2" || name == "/h3" ||
                 name == "ul" || name == "/ul") {
        EndLines(out, 2);
      } else if (name == "h1" || name == "h2" || name == "h3") {
        EndLines(out, 2);
        if (!out.empty()) out += '\n';  // a heading stands further from what went before
        out += "\xE2\x96\xA0 ";         // ■
      } else if (name == "li") {
        EndLines(out, 1);
        out += "\xE3\x83\xBB";  // ・
      }
      space = false;
      continue;
    }
    if (in_head) {
      ++i;
      continue;
    }
    if (c == '&') {
      std::size_t end = html.find(';', i);
      std::string entity =
          end == std::string_view::npos ? "" : std::string(html.substr(i, end - i + 1));
      const char* value = entity == "&amp;"    ? "&"
                          : entity == "&lt;"   ? "<"
                          : entity == "&gt;"   ? ">"
                          : entity == "&quot;" ? "\""
                          : entity == "&nbsp;" ? " "
                                               : nullptr;
      if (value) {
        out += value;
        i = end + 1;
        space = false;
        continue;
      }
    }
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      // Runs of blanks are one, and none at a line's start.
      if (!space && !out.empty() && out.back() != '\n') out += ' ';
      space = true;
      ++i;
      continue;
    }
    out += c;
    space = false;
    ++i;
  }
  EndLines(out, 1);
  std::wstring wide = FromUtf8(out);
  std::wstring crlf;
  for (wchar_t w : wide) {
    if (w == L'\n') crlf += L'\r';
    crlf += w;
  }
  return crlf;
}

std::wstring MissingHelpText(const std::wstring& file) {
  return L"\x30D8\x30EB\x30D7\x30D5\x30A1\x30A4\x30EB " + file +
         L" \x304C\x898B\x3064\x304B\x308A\x307E\x305B\x3093\x3002\r\n";  // ヘルプファイル …
                                                                          // が見つかりません。
}

Win32Help::~Win32Help() {
  if (window_) DestroyWindow(static_cast<HWND>(window_));
}

bool Win32Help::Help(const std::string& help_file, widgets::HelpCommand command,
                     const std::string&) {
  if (command == widgets::HelpCommand::kMacro) return true;
  std::wstring path = Wide(help_file);
  LogEvent("help " + Utf8(path));
  if (!window_) {
    WNDCLASSW help{};
    help.lpfnWndProc = HelpProc;
    help.hInstance = GetModuleHandleW(nullptr);
    help.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    help.hbrBackground = Brush(kFace);
    help.lpszClassName = kHelpClass;
    RegisterClassW(&help);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, fonts_.Px(kWidth), fonts_.Px(kHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window =
        CreateWindowExW(0, kHelpClass, L"RUK Tolvane \x30D8\x30EB\x30D7", style, CW_USEDEFAULT,
                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    int margin = fonts_.Px(kMargin);
    int button_h = fonts_.Px(kButtonHeight);
    int client_w = fonts_.Px(kWidth);
    int client_h = fonts_.Px(kHeight);
    HWND text = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, margin,
        margin, client_w - 2 * margin, client_h - 3 * margin - button_h, window, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    HWND close = CreateWindowExW(0, L"BUTTON", L"\x9589\x3058\x308B",  // 閉じる
                                 WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 client_w - margin - fonts_.Px(kButtonWidth),
                                 client_h - margin - button_h, fonts_.Px(kButtonWidth), button_h,
                                 window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)),
                                 GetModuleHandleW(nullptr), nullptr);
    for (HWND control : {text, close}) {
      SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(fonts_.Get(widgets::FontRole::kNormal)), FALSE);
    }
    window_ = window;
    text_ = text;
    close_ = close;
  }
  std::string contents;
  // A path holding what CP932 could not hold names no file, whatever "?" or "_" stands in.
  std::optional<std::wstring> name = WideName(help_file);
  std::wstring shown =
      name && ReadFile(*name, &contents) ? HelpText(contents) : MissingHelpText(path);
  SetWindowTextW(static_cast<HWND>(text_), shown.c_str());
  ShowWindow(static_cast<HWND>(window_), SW_SHOWNORMAL);
  SetForegroundWindow(static_cast<HWND>(window_));
  return true;
}

void Win32Help::Hide() {
  if (window_) ShowWindow(static_cast<HWND>(window_), SW_HIDE);
}

}  // namespace rukt::win32

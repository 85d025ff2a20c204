// The Windows peer of the start-up benchmark: a bare window with a 450x319 client area and
// rukt.exe's caption, and nothing else. Writes "drawn" to the file named by RUKT_EVENT_LOG
// the way rukt.exe does: on the first timer after its first WM_PAINT, since a timer comes
// only when no paint is pending.
//
// Usage: startup_bare_window_win32.exe [CHILDREN]
// With a number it also makes that many plain static texts inside, the price of the child
// windows alone, which every native control of the real window is.

#include <windows.h>
// After windows.h, which it needs.
#include <share.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kDrawnTimer = 1;
bool drawn = false;

void LogDrawn() {
  wchar_t path[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"RUKT_EVENT_LOG", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  if (std::FILE* file = _wfsopen(path, L"ab", _SH_DENYNO)) {
    std::fputs("drawn\n", file);
    std::fclose(file);
  }
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(hwnd, &paint);
      if (!drawn) SetTimer(hwnd, kDrawnTimer, 0, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kDrawnTimer) {
        KillTimer(hwnd, kDrawnTimer);
        if (!drawn) {
          drawn = true;
          LogDrawn();
        }
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int children = argc > 1 ? std::atoi(argv[1]) : 0;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW form{};
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = Proc;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  form.lpszClassName = L"BareForm";
  if (!RegisterClassW(&form)) return 1;
  // Placed as rukt.exe places its window: centred in the work area.
  RECT frame{0, 0, 450, 319};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int left = work.left + (work.right - work.left - width) / 2;
  int top = work.top + (work.bottom - work.top - height) / 2;
  HWND hwnd = CreateWindowExW(0, form.lpszClassName, L"RUK Tolvane Ver. 1.03J", kStyle, left, top,
                              width, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  for (int i = 0; i < children; ++i) {
    HWND child =
        CreateWindowExW(0, L"STATIC", L"Label", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                        (i % 5) * 90, (i / 5) * 24, 85, 20, hwnd, nullptr, instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  }
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

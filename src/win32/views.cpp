#include "win32/views.h"

#include <uxtheme.h>

#include <algorithm>
#include <map>

#include "text/wide.h"
#include "ui/event_log.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::Kind;

int sync_depth = 0;

class SyncGuard {
 public:
  SyncGuard() { ++sync_depth; }
  ~SyncGuard() { --sync_depth; }
  SyncGuard(const SyncGuard&) = delete;
  SyncGuard& operator=(const SyncGuard&) = delete;
};

}  // namespace

bool Syncing() { return sync_depth > 0; }

HBRUSH Brush(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;
  HBRUSH& brush = brushes[colour];
  if (!brush) brush = CreateSolidBrush(colour);
  return brush;
}

void RegisterOurClass(const wchar_t* name, WNDPROC proc, HBRUSH background, UINT style) {
  WNDCLASSW window_class{};
  window_class.style = style;
  window_class.lpfnWndProc = proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  RegisterClassW(&window_class);
}

HWND CreateOwnWindow(const wchar_t* window_class, const std::wstring& caption, DWORD style,
                     DWORD ex_style, SIZE client, HWND owner, void* self, RECT area) {
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  bool on_screen = IsRectEmpty(&area);
  if (on_screen) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  int left = area.left + (area.right - area.left - width) / 2;
  int top = area.top + (area.bottom - area.top - height) / 2;
  if (on_screen) {  // the title bar stays in sight
    left = std::max<int>(left, area.left);
    top = std::max<int>(top, area.top);
  }
  return CreateWindowExW(ex_style, window_class, caption.c_str(), style, left, top, width, height,
                         owner, nullptr, GetModuleHandleW(nullptr), self);
}

void LogChildPlace(std::string_view window, std::string_view name, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  ui::LogPlace(window, name, {r.left, r.top, r.right - r.left, r.bottom - r.top});
}

HWND CreateChild(HWND parent, const Fonts& fonts, const wchar_t* window_class,
                 const std::wstring& text, DWORD style, const widgets::Rect& r) {
  // Edges are scaled, not sizes, as the canvas scales them.
  HWND child = CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                               fonts.Px(r.left), fonts.Px(r.top),
                               fonts.Px(r.left + r.width) - fonts.Px(r.left),
                               fonts.Px(r.top + r.height) - fonts.Px(r.top), parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(widgets::FontRole::kNormal)),
               FALSE);
  return child;
}

std::wstring ButtonText(const std::string& cp932) {
  std::wstring out;
  for (wchar_t c : text::WideForShowing(cp932)) {
    if (c == L'&') out += L'&';
    out += c;
  }
  return out;
}

PaintedButtonView::PaintedButtonView(Control& control, ViewHost& host, DWORD style)
    : View(control, host) {
  Create(L"BUTTON", style);
}

void PaintedButtonView::Command(int code) {
  // A radio button reports the second press of a quick pair as a double click.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) control_.Click();
}

LRESULT PaintedButtonView::Notify(const NMHDR& header) {
  return CustomDrawButton(header, host_.GetFonts(), &host_.Images(),
                          [&](widgets::Canvas& canvas, bool pressed) { Paint(canvas, pressed); });
}

void PaintedButtonView::SyncContent() {
  std::wstring text = ButtonText(control_.Caption());
  if (WindowText(hwnd_) != text) SetWindowTextW(hwnd_, text.c_str());
  if (SendMessageW(hwnd_, BM_GETCHECK, 0, 0) != CheckState())
    SendMessageW(hwnd_, BM_SETCHECK, CheckState(), 0);
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

RECT View::Place() const {
  const Fonts& fonts = host_.GetFonts();
  const widgets::Rect& b = control_.Bounds();
  int left = fonts.Px(b.left);
  int top = fonts.Px(b.top);
  return {left, top, left + fonts.Px(b.width), top + fonts.Px(b.height)};
}

void View::Create(const wchar_t* window_class, DWORD style, DWORD ex_style) {
  RECT r = Place();
  hwnd_ = CreateWindowExW(ex_style, window_class, L"", style | WS_CHILD | WS_CLIPSIBLINGS, r.left,
                          r.top, r.right - r.left, r.bottom - r.top, host_.ParentWindow(control_),
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The flat look of the layout, also on themed Windows.
  SetWindowTheme(hwnd_, L"", L"");
  SendMessageW(hwnd_, WM_SETFONT,
               reinterpret_cast<WPARAM>(host_.GetFonts().Get(
                   control_.kind() == Kind::kLabel ? static_cast<widgets::Label&>(control_).Font()
                                                   : widgets::FontRole::kNormal)),
               FALSE);
  // Controls made later lie on those made before, as the layout draws them.
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void View::Sync() {
  if (!hwnd_) return;
  SyncGuard guard;
  RECT now{};
  GetWindowRect(hwnd_, &now);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&now), 2);
  RECT place = Place();
  if (!EqualRect(&now, &place)) {
    SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A blocked box blocks without greying: only the control's own flag greys it.
  bool enabled = control_.Enabled();
  if ((IsWindowEnabled(hwnd_) != FALSE) != enabled) EnableWindow(hwnd_, enabled);
  SyncContent();
  bool visible = control_.Visible();
  bool shown = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != visible) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

HBRUSH View::Colours(HDC dc) {
  SetTextColor(dc, control_.Enabled() ? kWindowText : kShadow);
  SetBkColor(dc, kFace);
  return Brush(kFace);
}

View* CreateView(Control& control, ViewHost& host) {
  View* view = nullptr;
  switch (control.kind()) {
    case Kind::kLabel:
      view = CreateLabelView(control, host);
      break;
    case Kind::kEdit:
      view = CreateEditView(control, host);
      break;
    case Kind::kCheckBox:
      view = CreateCheckBoxView(control, host);
      break;
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      view = CreateRadioView(control, host);
      break;
    case Kind::kRadioGroup:
    case Kind::kGroupBox:
      view = new BoxView(control, host);
      break;
    case Kind::kPanel:
      view = CreatePanelView(control, host);
      break;
    case Kind::kButton:
    case Kind::kBitButton:
      view = CreateButtonView(control, host);
      break;
    case Kind::kImage:
      view = CreateImageView(control, host);
      break;
    case Kind::kUpDown:
      view = CreateUpDownView(control, host);
      break;
    case Kind::kDriveBox:
      view = CreateDriveBoxView(control, host);
      break;
    case Kind::kFolderList:
      view = CreateFolderListView(control, host);
      break;
    case Kind::kForm:
      return nullptr;
  }
  view->Sync();
  return view;
}

std::optional<widgets::KeyEvent> TranslateKey(WPARAM vk) {
  switch (vk) {
    case VK_TAB:
      return widgets::KeyEvent{(GetKeyState(VK_SHIFT) & 0x8000) != 0 ? widgets::Key::kShiftTab
                                                                     : widgets::Key::kTab};
    case VK_UP:
      return widgets::KeyEvent{widgets::Key::kUp};
    case VK_DOWN:
      return widgets::KeyEvent{widgets::Key::kDown};
    case VK_LEFT:
      return widgets::KeyEvent{widgets::Key::kLeft};
    case VK_RIGHT:
      return widgets::KeyEvent{widgets::Key::kRight};
    case VK_HOME:
      return widgets::KeyEvent{widgets::Key::kHome};
    case VK_END:
      return widgets::KeyEvent{widgets::Key::kEnd};
    case VK_PRIOR:
      return widgets::KeyEvent{widgets::Key::kPageUp};
    case VK_NEXT:
      return widgets::KeyEvent{widgets::Key::kPageDown};
    case VK_RETURN:
      return widgets::KeyEvent{widgets::Key::kEnter};
    case VK_ESCAPE:
      return widgets::KeyEvent{widgets::Key::kEscape};
    case VK_F1:
      return widgets::KeyEvent{widgets::Key::kHelp};
    case VK_SPACE:
      return widgets::KeyEvent{widgets::Key::kSpace};
    default:
      return std::nullopt;
  }
}

}  // namespace rukt::win32

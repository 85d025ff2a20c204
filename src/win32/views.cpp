#include "win32/views.h"

#include <uxtheme.h>

#include <map>

#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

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

std::wstring ButtonText(const std::string& cp932) {
  std::wstring out;
  for (wchar_t c : Wide(cp932)) {
    if (c == L'&') out += L'&';
    out += c;
  }
  return out;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) { FillRect(dc, &rect, Brush(colour)); }

void DrawBevel(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
  FillSolid(dc, {r.left, r.top, r.right - 1, r.top + 1}, top_left);
  FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

void DrawLabelText(HDC dc, const Fonts& fonts, const std::wstring& text, int x, int top,
                   COLORREF colour, bool enabled) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, fonts.Get(widgets::FontRole::kNormal));
  SetBkMode(dc, TRANSPARENT);
  auto length = static_cast<int>(text.size());
  if (!enabled) {
    SetTextColor(dc, kHighlight);
    TextOutW(dc, x + 1, top + 1, text.c_str(), length);
    colour = kShadow;
  }
  SetTextColor(dc, colour);
  TextOutW(dc, x, top, text.c_str(), length);
  SelectObject(dc, old);
}

int TextTop(const Fonts& fonts, const RECT& rect) {
  return rect.top + (rect.bottom - rect.top - fonts.Px(12)) / 2;
}

void DrawMark(HDC dc, const Fonts& f, const RECT& rect, bool radio, bool checked, bool enabled) {
  int size = f.Px(radio ? 12 : 13);
  int x = rect.left;
  int y = rect.top + (rect.bottom - rect.top - size) / 2;
  COLORREF ink = enabled ? kWindowText : kShadow;
  if (radio) {
    HGDIOBJ old_brush = SelectObject(dc, Brush(enabled ? kWindow : kFace));
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, x, y, x + size, y + size);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    if (checked) {
      FillSolid(dc, {x + f.Px(4), y + f.Px(5), x + f.Px(8), y + f.Px(7)}, ink);
      FillSolid(dc, {x + f.Px(5), y + f.Px(4), x + f.Px(7), y + f.Px(8)}, ink);
    }
    return;
  }
  RECT box{x, y, x + size, y + size};
  FillSolid(dc, box, enabled ? kWindow : kFace);
  FrameRect(dc, &box, Brush(kBlack));
  if (!checked) return;
  // The classic 7x7 tick, three pixels thick.
  for (int i = 0; i < 7; ++i) {
    int px = x + f.Px(3 + i);
    int py = y + f.Px(i < 3 ? 5 + i : 7 - (i - 2));
    FillSolid(dc, {px, py, px + f.Px(1), py + f.Px(3)}, ink);
  }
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

}  // namespace rukt::win32

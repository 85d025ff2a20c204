#pragma once
// What the view kinds share: the colours, the text of a button-like control, the box the
// group boxes, radio groups and the panel are, and one constructor per kind for CreateView.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "widgets/canvas.h"
#include "widgets/controls.h"
#include "win32/views.h"

namespace rukt::win32 {

class Fonts;

// The painters' colours as GDI has them.
constexpr COLORREF Ref(widgets::Colour colour) {
  return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}
inline constexpr COLORREF kFace = Ref(widgets::kFace);
inline constexpr COLORREF kWindow = Ref(widgets::kWindow);
inline constexpr COLORREF kWindowText = Ref(widgets::kWindowText);
inline constexpr COLORREF kShadow = Ref(widgets::kShadow);

// One solid brush per colour, kept for the life of the process.
HBRUSH Brush(COLORREF colour);

// Registers a window class of ours with the arrow cursor; `background` may be null.
// Registering a name again changes nothing.
void RegisterOurClass(const wchar_t* name, WNDPROC proc, HBRUSH background, UINT style = 0);

// A top-level window of ours whose client area is `client` screen pixels, centred in `area`,
// or in the work area when `area` is empty; `self` reaches OwnProc with WM_NCCREATE.
HWND CreateOwnWindow(const wchar_t* window_class, const std::wstring& caption, DWORD style,
                     DWORD ex_style, SIZE client, HWND owner, void* self, RECT area = {});

// `child`'s place in its window's client area, logged as WINDOW:NAME (ui::LogPlace).
void LogChildPlace(std::string_view window, std::string_view name, HWND child);

// A control in one of our windows at `place` (layout pixels), in the window's font.
HWND CreateChild(HWND parent, const Fonts& fonts, const wchar_t* window_class,
                 const std::wstring& text, DWORD style, const widgets::Rect& place);

// The procedure of our top-level windows: once the window is made, its messages go to
// `OnMessage` of the object CreateOwnWindow was given.
template <class T>
LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->Handle()) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

// A caption for a BUTTON: "&" is its mnemonic prefix, so a literal one is doubled.
std::wstring ButtonText(const std::string& cp932);

// The key a WM_KEYDOWN stands for in the model, when it is one the model knows.
std::optional<widgets::KeyEvent> TranslateKey(WPARAM vk);

// A control's window text.
std::wstring WindowText(HWND hwnd);

// Check boxes, radios and push buttons: real BUTTON controls, so that screen readers get
// their role, caption and state, painted by us through custom draw. Not the AUTO styles: a
// click only reports, and the model's value comes back.
class PaintedButtonView : public View {
 public:
  PaintedButtonView(widgets::Control& control, ViewHost& host, DWORD style);
  void Command(int code) override;
  LRESULT Notify(const NMHDR& header) override;

 protected:
  virtual void Paint(widgets::Canvas& canvas, bool pressed) = 0;
  // What BM_SETCHECK tells of the control.
  virtual LRESULT CheckState() const { return BST_UNCHECKED; }
  void SyncContent() override;
};

// Group boxes, radio groups and the panel: a window of our own class that draws the frame
// (caption 8 px in) or the bevels and passes its children's notifications on.
class BoxView : public View {
 public:
  BoxView(widgets::Control& control, ViewHost& host);
  // The box's WM_PAINT.
  virtual void Paint(HDC dc, const RECT& client);

 protected:
  // The caption as the window's text, for screen readers.
  void SyncContent() override;
};

View* CreateLabelView(widgets::Control& control, ViewHost& host);
View* CreateEditView(widgets::Control& control, ViewHost& host);
View* CreateCheckBoxView(widgets::Control& control, ViewHost& host);
View* CreateRadioView(widgets::Control& control, ViewHost& host);
View* CreatePanelView(widgets::Control& control, ViewHost& host);
View* CreateButtonView(widgets::Control& control, ViewHost& host);
View* CreateImageView(widgets::Control& control, ViewHost& host);
View* CreateUpDownView(widgets::Control& control, ViewHost& host);
View* CreateDriveBoxView(widgets::Control& control, ViewHost& host);
View* CreateFolderListView(widgets::Control& control, ViewHost& host);

}  // namespace rukt::win32

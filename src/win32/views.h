#pragma once
// One native control per control of the model. A view writes the model's state into its
// control (with notifications dropped meanwhile) and turns the control's notifications into
// the model's user entry points; it never changes the model's state itself.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <vector>

#include "widgets/controls.h"

namespace rukt::win32 {

class Fonts;
class ImageSet;

// What views need from the window that holds them.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // The window a control's view is a child of: the view of its box, or the main window.
  virtual HWND ParentWindow(const widgets::Control& control) const = 0;
  virtual const Fonts& GetFonts() const = 0;
  virtual const ImageSet& Images() const = 0;
};

// True while views write the model into their controls: notifications then are echoes.
bool Syncing();

class View {
 public:
  View(widgets::Control& control, ViewHost& host) : control_(control), host_(host) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  HWND Handle() const { return hwnd_; }
  widgets::Control& GetControl() const { return control_; }
  // Takes bounds, visibility, enabled state and content from the model.
  void Sync();

  // WM_COMMAND's notification code.
  virtual void Command(int) {}
  // WM_NOTIFY.
  virtual LRESULT Notify(const NMHDR&) { return 0; }
  virtual void DrawItem(const DRAWITEMSTRUCT&) {}
  // WM_CTLCOLOR*: sets the colours of `dc` and returns the background brush.
  virtual HBRUSH Colours(HDC dc);

 protected:
  // Creates the control at the model's place with the window's font and visual styles off.
  void Create(const wchar_t* window_class, DWORD style, DWORD ex_style = 0);
  virtual void SyncContent() {}
  // The place in the parent window, in screen pixels.
  virtual RECT Place() const;
  // The control's own area in layout pixels, as the painters take it.
  widgets::Rect Client() const { return {0, 0, control_.Bounds().width, control_.Bounds().height}; }

  widgets::Control& control_;
  ViewHost& host_;
  HWND hwnd_ = nullptr;
};

// Makes the view of `control` as a child of host.ParentWindow(control).
View* CreateView(widgets::Control& control, ViewHost& host);

// Registers the window class our boxes use.
void RegisterBoxClass();

}  // namespace rukt::win32

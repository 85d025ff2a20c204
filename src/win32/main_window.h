#pragma once
// The form's window: a native control per control of the model, the model's observer, and
// the keys and clicks the model decides on, taken before the controls see them.

#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "widgets/controls.h"
#include "win32/views.h"

namespace rukt::win32 {

class MainWindow : public widgets::FormObserver, public ViewHost {
 public:
  MainWindow(widgets::Form& form, const Fonts& fonts, const ImageSet& images);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // The native control of `control`; nullptr for the form.
  HWND HandleOf(const widgets::Control& control) const;
  bool IsClosed() const { return closed_; }
  void Show();
  // Gives the keyboard focus to the control of the model's focused control.
  void SyncFocus();
  // Our own key and mouse handling, before a message is dispatched: Tab, Shift+Tab, the
  // arrows, Enter, Esc and (outside edit boxes) every key go to the model; a press on a
  // control that input does not reach is swallowed. Returns true when the message was used.
  bool PreTranslate(const MSG& msg);
  // The window's messages (OwnProc).
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // FormObserver
  void Changed(widgets::Control& control) override;
  void FocusChanged(widgets::Control* old_focus, widgets::Control* new_focus) override;
  void Closed() override;

  // ViewHost
  HWND ParentWindow(const widgets::Control& control) const override;
  const Fonts& GetFonts() const override { return fonts_; }
  const ImageSet& Images() const override { return images_; }

  static void RegisterWindowClass();

 private:
  void Build(widgets::Control& parent);
  // The view whose control is `hwnd` or holds it (a combo box's parts).
  View* ViewOf(HWND hwnd) const;
  bool HandleKey(const MSG& msg);
  // A wheel turned over the folder list while another control has the focus.
  bool WheelToFolderList(const MSG& msg);
  // Panel1's view when `hwnd` is it or lies in it.
  View* PanelOf(HWND hwnd) const;
  void ReportPointer(const MSG& msg);
  void ReportLeave(const MSG& msg);

  widgets::Form& form_;
  const Fonts& fonts_;
  const ImageSet& images_;
  HWND hwnd_ = nullptr;
  std::vector<std::unique_ptr<View>> owned_;
  std::unordered_map<const widgets::Control*, View*> views_;
  std::unordered_map<HWND, View*> by_handle_;
  bool closed_ = false;
  bool drawn_ = false;
};

}  // namespace rukt::win32

#pragma once
// Our top-level windows: class "rukt", a UTF-8 caption, and a line in the event log when a
// window is first on screen.

#include <FL/Fl_Double_Window.H>

#include <optional>
#include <string>

#include "widgets/controls.h"

namespace rukt::fltk {

class ShownWindow : public Fl_Double_Window {
 public:
  ShownWindow(int w, int h, std::string caption_utf8);
  const std::string& CaptionUTF8() const { return caption_; }
  void CentreOnScreen();
  void flush() override;
  // A key typed while the window has the keyboard; true when it was used. Called from the
  // one event-dispatch hook before FLTK's own handling.
  virtual bool HandleKey() { return false; }
  // Whether Esc must not close the window, as FLTK makes it do by default.
  virtual bool KeepsEscape() const { return false; }

 protected:
  // After the first complete draw of the mapped window ("shown" is already logged).
  virtual void FirstDrawn() {}

 private:
  std::string caption_;
  bool drawn_ = false;
};

// The key of the event in hand as the model knows it. A typed character with Ctrl, Alt or
// Meta held counts only `with_modifiers` (a box's Alt+Y).
std::optional<widgets::KeyEvent> TranslateKey(bool with_modifiers);

// Installs the hook that gives our windows their keys first (the tab cycle, arrows, Esc
// kept from closing the main window).
void InstallKeyHook();
void RemoveKeyHook();

}  // namespace rukt::fltk

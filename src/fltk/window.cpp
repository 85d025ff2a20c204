#include "fltk/window.h"

#include <FL/Fl.H>

#include <utility>

#include "fltk/fltk_canvas.h"
#include "fltk/x11.h"
#include "ui/event_log.h"

namespace rukt::fltk {

namespace {

int KeyHook(int event, Fl_Window* window) {
  auto* ours = dynamic_cast<ShownWindow*>(window);
  bool blocked = Fl::modal() && Fl::modal() != window;
  if (ours && !blocked && event == FL_KEYBOARD && ours->HandleKey()) return 1;
  // FLTK closes a window on Esc by default; the main window must stay open.
  if (ours && ours->KeepsEscape() && Fl::event_key() == FL_Escape &&
      (event == FL_KEYBOARD || event == FL_SHORTCUT)) {
    return 1;
  }
  return Fl::handle_(event, window);
}

}  // namespace

std::optional<widgets::KeyEvent> TranslateKey(bool with_modifiers) {
  using widgets::Key;
  using widgets::KeyEvent;
  static constexpr std::pair<int, Key> kKeys[] = {
      {FL_Up, Key::kUp},          {FL_Down, Key::kDown},          {FL_Left, Key::kLeft},
      {FL_Right, Key::kRight},    {FL_Home, Key::kHome},          {FL_End, Key::kEnd},
      {FL_Page_Up, Key::kPageUp}, {FL_Page_Down, Key::kPageDown}, {FL_Enter, Key::kEnter},
      {FL_KP_Enter, Key::kEnter}, {FL_Escape, Key::kEscape},      {FL_F + 1, Key::kHelp},
      {' ', Key::kSpace},
  };
  int state = Fl::event_state();
  int key = Fl::event_key();
  if (key == FL_Tab) return KeyEvent{(state & FL_SHIFT) ? Key::kShiftTab : Key::kTab};
  for (auto [fl_key, ours] : kKeys) {
    if (key == fl_key) return KeyEvent{ours};
  }
  if (!with_modifiers && (state & (FL_CTRL | FL_ALT | FL_META))) return std::nullopt;
  const char* typed = Fl::event_text();
  if (Fl::event_length() == 1 && typed[0] > ' ' && typed[0] < 0x7F) {
    return KeyEvent{Key::kChar, typed[0]};
  }
  return std::nullopt;
}

void InstallKeyHook() { Fl::event_dispatch(KeyHook); }
void RemoveKeyHook() { Fl::event_dispatch(nullptr); }

// ShownWindow

ShownWindow::ShownWindow(int w, int h, std::string caption_utf8)
    : Fl_Double_Window(w, h), caption_(std::move(caption_utf8)) {
  copy_label(caption_.c_str());
  xclass("rukt");
  box(FL_FLAT_BOX);
  color(FlColour(widgets::kFace));
}

void ShownWindow::CentreOnScreen() {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh, 0);
  position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
}

void ShownWindow::flush() {
  bool damaged = damage() != 0;
  Fl_Double_Window::flush();
  if (drawn_) {
    // Tests probe the screen after a change only once it is on the server.
    if (damaged && ui::EventLogOn()) {
      SyncDisplay();
      ui::LogEvent("redrawn " + caption_);
    }
    return;
  }
  if (!shown()) return;
  // A draw before the window is mapped is lost; the first one on screen counts.
  if (!WindowViewable(*this)) return;
  SyncDisplay();
  drawn_ = true;
  ui::LogEvent("shown " + caption_);
  FirstDrawn();
  OpenInputMethod();
}

}  // namespace rukt::fltk

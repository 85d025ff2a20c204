#include "fltk/main_window.h"

#include <FL/Fl.H>

#include <optional>
#include <utility>

#include "fltk/event_log.h"
#include "fltk/fonts.h"
#include "fltk/images.h"
#include "fltk/scale.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::Key;
using widgets::KeyEvent;

std::optional<KeyEvent> TranslateKey() {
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
  if (state & (FL_CTRL | FL_ALT | FL_META)) return std::nullopt;
  const char* typed = Fl::event_text();
  if (Fl::event_length() == 1 && typed[0] > ' ' && typed[0] < 0x7F) {
    return KeyEvent{Key::kChar, typed[0]};
  }
  return std::nullopt;
}

}  // namespace

// MainWindow

MainWindow::MainWindow(widgets::Form& form, const ImageSet& images)
    : ShownWindow(Px(form.Bounds().width), Px(form.Bounds().height), DisplayText(form.Caption())),
      form_(form),
      images_(images) {
  Build(form);
  end();
  // Neither resizable nor maximisable: the minimum and maximum size are the size.
  resizable(nullptr);
  size_range(w(), h(), w(), h());
  icon(images.WindowIcon());
  callback(CloseBox, this);
  form_.SetObserver(this);
}

MainWindow::~MainWindow() {
  if (form_.Observer() == this) form_.SetObserver(nullptr);
}

void MainWindow::Build(Control& parent) {
  for (Control* child : parent.Children()) {
    View* view = CreateView(*child, *this);
    if (!view) continue;
    views_[child] = view;
    if (Fl_Group* group = view->Widget().as_group()) {
      Build(*child);
      group->end();
    }
  }
}

void MainWindow::CloseBox(Fl_Widget*, void* data) {
  if (Fl::event_key() == FL_Escape && (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT)) {
    return;
  }
  static_cast<MainWindow*>(data)->form_.Close();
}

void MainWindow::SyncFocus() {
  Control* focused = form_.FocusedControl();
  auto found = focused ? views_.find(focused) : views_.end();
  Fl::focus(found != views_.end() ? &found->second->Widget() : this);
}

bool MainWindow::HandleKey() {
  std::optional<KeyEvent> key = TranslateKey();
  if (!key) return false;
  if (!form_.TakesKey(key->key)) return false;
  form_.KeyPress(*key);
  return true;
}

void MainWindow::Changed(Control& control) {
  auto found = views_.find(&control);
  if (found == views_.end()) return;
  found->second->Sync();
  // FLTK repaints only the damaged widget: what lies on it must be painted after it.
  for (Control* above : widgets::ControlsAbove(control)) views_[above]->Widget().redraw();
}

void MainWindow::FocusChanged(Control* old_focus, Control* new_focus) {
  for (Control* control : {old_focus, new_focus}) {
    if (control) Changed(*control);
  }
  SyncFocus();
}

void MainWindow::Closed() {
  if (closed_) return;
  closed_ = true;
  LogEvent("closed");
  hide();
}

void MainWindow::FirstDrawn() { LogEvent("drawn"); }

}  // namespace rukt::fltk

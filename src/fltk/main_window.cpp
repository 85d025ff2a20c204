#include "fltk/main_window.h"

#include <FL/Fl.H>

#include <optional>

#include "fltk/fonts.h"
#include "fltk/images.h"
#include "fltk/scale.h"
#include "ui/event_log.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::Key;
using widgets::KeyEvent;

bool Overlap(const widgets::Rect& a, const widgets::Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

bool IsWithin(const Control* control, const Control& ancestor) {
  for (const Control* p = control; p; p = p->Parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

std::optional<KeyEvent> TranslateKey() {
  int state = Fl::event_state();
  switch (Fl::event_key()) {
    case FL_Tab:
      return KeyEvent{(state & FL_SHIFT) ? Key::kShiftTab : Key::kTab};
    case FL_Up:
      return KeyEvent{Key::kUp};
    case FL_Down:
      return KeyEvent{Key::kDown};
    case FL_Left:
      return KeyEvent{Key::kLeft};
    case FL_Right:
      return KeyEvent{Key::kRight};
    case FL_Home:
      return KeyEvent{Key::kHome};
    case FL_End:
      return KeyEvent{Key::kEnd};
    case FL_Page_Up:
      return KeyEvent{Key::kPageUp};
    case FL_Page_Down:
      return KeyEvent{Key::kPageDown};
    case FL_Enter:
    case FL_KP_Enter:
      return KeyEvent{Key::kEnter};
    case FL_Escape:
      return KeyEvent{Key::kEscape};
    case FL_F + 1:
      return KeyEvent{Key::kHelp};
    case ' ':
      return KeyEvent{Key::kSpace};
    default:
      break;
  }
  if (state & (FL_CTRL | FL_ALT | FL_META)) return std::nullopt;
  const char* typed = Fl::event_text();
  if (Fl::event_length() == 1 && typed[0] > ' ' && typed[0] < 0x7F) {
    return KeyEvent{Key::kChar, typed[0]};
  }
  return std::nullopt;
}

// The keys an edit box leaves to the form; the rest edit its text.
bool FormKeyInEdit(Key key) {
  return key == Key::kTab || key == Key::kShiftTab || key == Key::kUp || key == Key::kDown ||
         key == Key::kEscape || key == Key::kEnter || key == Key::kHelp;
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
    order_.push_back(child);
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
  Control* focused = form_.FocusedControl();
  if (focused && focused->kind() == widgets::Kind::kEdit && !FormKeyInEdit(key->key)) {
    return false;
  }
  form_.KeyPress(*key);
  return true;
}

void MainWindow::Changed(Control& control) {
  auto found = views_.find(&control);
  if (found == views_.end()) return;
  found->second->Sync();
  ui::LogChanged(control);
  // FLTK repaints only the damaged widget: what lies on it must be painted after it.
  for (Control* above : ControlsAbove(control)) views_[above]->Widget().redraw();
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
  ui::LogClosed();
  hide();
}

std::vector<Control*> MainWindow::ControlsAbove(const Control& control) const {
  std::vector<Control*> above;
  widgets::Rect bounds = control.ScreenBounds();
  bool after = false;
  for (Control* other : order_) {
    if (other == &control) {
      after = true;
      continue;
    }
    if (!after || IsWithin(other, control) || !other->Visible()) continue;
    if (Overlap(bounds, other->ScreenBounds())) above.push_back(other);
  }
  return above;
}

void MainWindow::FirstDrawn() {
  ui::LogFirstDraw(form_, w(), h(), [this](const Control& control) -> std::optional<widgets::Rect> {
    auto found = views_.find(&control);
    if (found == views_.end()) return std::nullopt;
    const Fl_Widget& widget = found->second->Widget();
    return widgets::Rect{widget.x(), widget.y(), widget.w(), widget.h()};
  });
}

}  // namespace rukt::fltk

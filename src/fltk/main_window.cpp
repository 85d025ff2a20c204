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
  std::optional<KeyEvent> key = TranslateKey(false);
  if (!key) return false;
  if (!form_.TakesKey(key->key)) return false;
  form_.KeyPress(*key);
  return true;
}

void MainWindow::Changed(Control& control) {
  auto found = views_.find(&control);
  if (found == views_.end()) return;
  found->second->Sync();
  ui::LogChanged(control);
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
  ui::LogClosed();
  hide();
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

#include <FL/Fl_Input.H>

#include <algorithm>
#include <string>

#include "fltk/fltk_canvas.h"
#include "fltk/view_parts.h"
#include "text/cp932.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;

class EditView : public Fl_Input, public View {
 public:
  EditView(Control& control, ViewHost& host) : Fl_Input(0, 0, 0, 0), View(control, host) {
    Place(*this, control.ScreenBounds());
    box(FL_BORDER_BOX);
    color(FlColour(widgets::kWindow));
    selection_color(FlColour(widgets::kSelection));
    textfont(FontFor(FontRole::kNormal).face);
    textsize(FontFor(FontRole::kNormal).size);
    when(FL_WHEN_CHANGED);
    callback(Edited, this);
    SyncText();
  }
  Fl_Widget& Widget() override { return *this; }

  void Sync() override {
    SyncText();
    View::Sync();
  }

  int handle(int event) override {
    auto& edit = EditControl();
    switch (event) {
      case FL_PUSH:
      case FL_DRAG:
      case FL_RELEASE:
        if (!edit.AcceptsInput()) return 1;  // a blocked box swallows the click
        if (event == FL_PUSH) edit.Focus();
        break;
      case FL_FOCUS:
        if (!edit.Focused()) return 0;
        break;
      case FL_KEYBOARD:
      case FL_PASTE:
        if (!edit.AcceptsInput()) return 0;
        break;
      default:
        break;
    }
    saved_position_ = position();
    return Fl_Input::handle(event);
  }

 protected:
  void draw() override {
    PushClip();
    if (damage() & FL_DAMAGE_ALL) {
      FltkCanvas canvas = FltkCanvas::Unscaled();
      canvas.FillRect({x(), y(), w(), h()}, widgets::kWindow);
      canvas.FrameRect({x(), y(), w(), h()}, widgets::kFrame);
    }
    Fl_Input_::drawtext(x() + 1, y() + 1, w() - 2, h() - 2);
    fl_pop_clip();
  }

 private:
  widgets::Edit& EditControl() const { return static_cast<widgets::Edit&>(control_); }

  void SyncText() {
    std::string shown = DisplayText(EditControl().Text());
    if (shown != value()) value(shown.c_str());
    textcolor(FlColour(control_.Enabled() ? widgets::kWindowText : widgets::kShadow));
  }

  // The byte limit and what CP932 can hold are the model's: a refused edit is undone.
  static void Edited(Fl_Widget*, void* data) {
    auto* view = static_cast<EditView*>(data);
    auto typed = text::FromUTF8(view->value());
    if (typed && view->EditControl().UserSetText(*typed)) return;
    view->value(DisplayText(view->EditControl().Text()).c_str());
    view->position(std::min(view->saved_position_, view->size()));
  }

  int saved_position_ = 0;
};

}  // namespace

View* CreateEditView(Control& control, ViewHost& host) { return new EditView(control, host); }

}  // namespace rukt::fltk

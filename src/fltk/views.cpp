#include "fltk/views.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "fltk/scale.h"
#include "fltk/view_parts.h"
#include "fltk/x11.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::Kind;
using widgets::Rect;

bool SameRect(const Rect& r, const Fl_Widget& w) {
  return r.left == w.x() && r.top == w.y() && r.width == w.w() && r.height == w.h();
}

Rect Intersect(const Rect& a, const Rect& b) {
  int left = std::max(a.left, b.left);
  int top = std::max(a.top, b.top);
  int right = std::min(a.left + a.width, b.left + b.width);
  int bottom = std::min(a.top + a.height, b.top + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Check boxes, radios, buttons and the image: a leaf its painter draws, taking a click.
class PaintedView : public ClickableView {
 public:
  using Paint = void (*)(widgets::Canvas&, const Control&, const Rect&, bool pressed);
  PaintedView(Control& control, ViewHost& host, Paint paint)
      : ClickableView(control, host), paint_(paint) {}
  int handle(int event) override {
    bool button = control_.kind() == Kind::kButton || control_.kind() == Kind::kBitButton;
    if (button && event == FL_PUSH) control_.Focus();
    return ClickableView::handle(event);
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    paint_(canvas, control_, Where(), clicks_.Down());
  }

 private:
  Paint paint_;
};

// A label sizes itself to its text in the font we draw with, which may be wider than the
// one the layout was made for; the model's bounds give its place.
class LabelView : public LeafView {
 public:
  LabelView(Control& control, ViewHost& host) : LeafView(control, host) { Fit(); }
  int handle(int) override { return 0; }
  void Sync() override {
    View::Sync();
    Fit();
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintLabel(canvas, static_cast<widgets::Label&>(control_), Where());
  }

 private:
  void Fit() {
    auto& label = static_cast<widgets::Label&>(control_);
    int width = Px(LayoutTextWidth(
        label.ShowsName() ? label.Caption() : DisplayText(label.Caption()), label.Font()));
    if (width == w()) return;
    if (Fl_Window* window = this->window()) window->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
    size(width, h());
    redraw();
  }
};

class PanelView : public BoxView {
 public:
  using BoxView::BoxView;
  int handle(int event) override {
    int used = Fl_Group::handle(event);
    auto& panel = static_cast<widgets::Panel&>(control_);
    // Every report goes to the model, also over a child and the one FLTK sends after a
    // release: the model tells a real move by the position.
    if (event == FL_ENTER || event == FL_MOVE) {
      panel.MouseMove(Layout(Fl::event_x() - x()), Layout(Fl::event_y() - y()));
      return 1;
    }
    if (event == FL_LEAVE) panel.MouseLeave();
    return used;
  }

 protected:
  void DrawBox() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintPanel(canvas, LayoutOf(*this));
  }
};

class UpDownView : public LeafView {
 public:
  using LeafView::LeafView;
  ~UpDownView() override { Fl::remove_timeout(Repeat, this); }

  int handle(int event) override {
    auto& up_down = static_cast<widgets::UpDown&>(control_);
    switch (event) {
      case FL_PUSH:
        if (!up_down.AcceptsInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        held_ = Fl::event_y() < y() + h() / 2 ? 1 : -1;
        redraw();
        up_down.Step(held_);
        Fl::add_timeout(0.4, Repeat, this);
        return 1;
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        Fl::remove_timeout(Repeat, this);
        held_ = 0;
        redraw();
        return 1;
      default:
        return 0;
    }
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintUpDown(canvas, static_cast<widgets::UpDown&>(control_), Where(), held_);
  }

 private:
  static void Repeat(void* data) {
    auto* view = static_cast<UpDownView*>(data);
    if (view->held_ == 0) return;
    static_cast<widgets::UpDown&>(view->control_).Step(view->held_);
    Fl::repeat_timeout(0.05, Repeat, data);
  }
  int held_ = 0;  // +1 or -1 while a half is held down
};

void PaintCheckBox(widgets::Canvas& canvas, const Control& box, const Rect& where, bool down) {
  widgets::PaintCheckBox(canvas, static_cast<const widgets::CheckBox&>(box), where, down);
}
void PaintRadio(widgets::Canvas& canvas, const Control& radio, const Rect& where, bool down) {
  widgets::PaintRadio(canvas, radio, where, down, widgets::ControlsAbove(radio));
}
void PaintButton(widgets::Canvas& canvas, const Control& button, const Rect& where, bool down) {
  widgets::PaintButton(canvas, static_cast<const widgets::Button&>(button), where, down);
}
void PaintImage(widgets::Canvas& canvas, const Control& image, const Rect& where, bool) {
  widgets::PaintImage(canvas, static_cast<const widgets::Image&>(image), where);
}

}  // namespace

widgets::Rect LayoutOf(const Fl_Widget& w) {
  int left = Layout(w.x());
  int top = Layout(w.y());
  return {left, top, Layout(w.x() + w.w()) - left, Layout(w.y() + w.h()) - top};
}

void Place(Fl_Widget& widget, const Rect& layout) {
  Rect px = PxRect(layout);
  widget.resize(px.left, px.top, px.width, px.height);
}

void LeafView::draw() {
  PushClip();
  DrawView();
  fl_pop_clip();
  // A view's text is drawn by the server, the glyphs it needed sent first; it does that
  // while the next view is drawn here.
  SendRequests();
}

void View::Sync() {
  Fl_Widget& widget = Widget();
  Rect bounds = PxRect(control_.ScreenBounds());
  if (control_.kind() == Kind::kLabel) bounds.width = widget.w();  // the label fits itself
  if (!SameRect(bounds, widget)) {
    // What the old place showed must be painted again by whatever lies below it.
    if (Fl_Window* window = widget.window()) {
      window->damage(FL_DAMAGE_ALL, widget.x(), widget.y(), widget.w(), widget.h());
    }
    widget.resize(bounds.left, bounds.top, bounds.width, bounds.height);
  }
  if (control_.Visible() && !widget.visible()) widget.show();
  if (!control_.Visible() && widget.visible()) widget.hide();
  widget.redraw();
}

void View::PushClip() {
  Fl_Widget& widget = Widget();
  Rect clip{widget.x(), widget.y(), widget.w(), widget.h()};
  for (const Control* p = control_.Parent(); p && p->kind() != Kind::kForm; p = p->Parent()) {
    clip = Intersect(clip, PxRect(p->ScreenBounds()));
  }
  fl_push_clip(clip.left, clip.top, clip.width, clip.height);
}

BoxView::BoxView(Control& control, ViewHost& host) : Fl_Group(0, 0, 0, 0), View(control, host) {
  Place(*this, control.ScreenBounds());
}

void BoxView::draw() {
  if (damage() & ~FL_DAMAGE_CHILD) {
    PushClip();
    DrawBox();
    fl_pop_clip();
  }
  draw_children();
}

void BoxView::DrawBox() {
  FltkCanvas canvas = MakeCanvas();
  widgets::PaintGroupFrame(canvas, control_, LayoutOf(*this));
}

namespace {

View* MakeView(Control& control, ViewHost& host) {
  switch (control.kind()) {
    case Kind::kLabel:
      return new LabelView(control, host);
    case Kind::kEdit:
      return CreateEditView(control, host);
    case Kind::kCheckBox:
      return new PaintedView(control, host, PaintCheckBox);
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      return new PaintedView(control, host, PaintRadio);
    case Kind::kRadioGroup:
    case Kind::kGroupBox:
      return new BoxView(control, host);
    case Kind::kPanel:
      return new PanelView(control, host);
    case Kind::kButton:
    case Kind::kBitButton:
      return new PaintedView(control, host, PaintButton);
    case Kind::kImage:
      return new PaintedView(control, host, PaintImage);
    case Kind::kUpDown:
      return new UpDownView(control, host);
    case Kind::kDriveBox:
      return CreateDriveBoxView(control, host);
    case Kind::kFolderList:
      return CreateFolderListView(control, host);
    case Kind::kForm:
      break;
  }
  return nullptr;
}

}  // namespace

View* CreateView(Control& control, ViewHost& host) {
  View* view = MakeView(control, host);
  if (view && !control.Visible()) view->Widget().hide();
  return view;
}

}  // namespace rukt::fltk

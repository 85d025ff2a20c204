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

View* CreateView(Control& control, ViewHost& host) {
  View* view = nullptr;
  switch (control.kind()) {
    case Kind::kLabel:
      view = CreateLabelView(control, host);
      break;
    case Kind::kEdit:
      view = CreateEditView(control, host);
      break;
    case Kind::kCheckBox:
      view = new PaintedView(control, host, PaintCheckBox);
      break;
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      view = new PaintedView(control, host, PaintRadio);
      break;
    case Kind::kRadioGroup:
    case Kind::kGroupBox:
      view = new BoxView(control, host);
      break;
    case Kind::kPanel:
      view = CreatePanelView(control, host);
      break;
    case Kind::kButton:
    case Kind::kBitButton:
      view = new PaintedView(control, host, PaintButton);
      break;
    case Kind::kImage:
      view = new PaintedView(control, host, PaintImage);
      break;
    case Kind::kUpDown:
      view = CreateUpDownView(control, host);
      break;
    case Kind::kDriveBox:
      view = CreateDriveBoxView(control, host);
      break;
    case Kind::kFolderList:
      view = CreateFolderListView(control, host);
      break;
    case Kind::kForm:
      return nullptr;
  }
  if (!control.Visible()) view->Widget().hide();
  return view;
}

}  // namespace rukt::fltk

#include "fltk/views.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "fltk/scale.h"
#include "fltk/view_parts.h"
#include "fltk/x11.h"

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
      view = CreateCheckBoxView(control, host);
      break;
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      view = CreateRadioView(control, host);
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
      view = CreateButtonView(control, host);
      break;
    case Kind::kImage:
      view = CreateImageView(control, host);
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

#pragma once
// What the view kinds share: the base of a view without children, the box views group on,
// the click a push-and-release makes, and one constructor per kind for CreateView.

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <string>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/views.h"
#include "widgets/controls.h"
// After the model's header: fl_draw.H brings in X11, whose KeyPress macro would clash with it.
#include <FL/fl_draw.H>

namespace rukt::fltk {

inline bool IsMouse(int event) {
  return event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE;
}

// A view without children.
class LeafView : public Fl_Widget, public View {
 public:
  LeafView(widgets::Control& control, ViewHost& host) : Fl_Widget(0, 0, 0, 0), View(control, host) {
    Place(*this, control.ScreenBounds());
  }
  Fl_Widget& Widget() override { return *this; }
  void draw() override;

 protected:
  virtual void DrawView() = 0;
  widgets::Rect Where() const { return LayoutOf(*this); }
};

// A push-and-release inside the control, as a button takes a click.
class ClickTracker {
 public:
  // Returns true when the event completed a click.
  bool Handle(int event, Fl_Widget& widget, bool accepts) {
    switch (event) {
      case FL_PUSH:
        pressed_ = accepts && Fl::event_button() == FL_LEFT_MOUSE;
        down_ = pressed_;
        widget.redraw();
        return false;
      case FL_DRAG: {
        bool inside = pressed_ && Fl::event_inside(&widget);
        if (inside != down_) {
          down_ = inside;
          widget.redraw();
        }
        return false;
      }
      case FL_RELEASE: {
        bool clicked = pressed_ && Fl::event_inside(&widget);
        pressed_ = down_ = false;
        widget.redraw();
        return clicked;
      }
      default:
        return false;
    }
  }
  bool Down() const { return down_; }

 private:
  bool pressed_ = false;
  bool down_ = false;
};

// A leaf that takes a push and release inside it as a click on its control.
class ClickableView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    if (clicks_.Handle(event, *this, control_.AcceptsInput())) control_.Click();
    return 1;
  }

 protected:
  ClickTracker clicks_;
};

// Group boxes and radio groups: a one-pixel frame with the caption 8 px in.
class BoxView : public Fl_Group, public View {
 public:
  BoxView(widgets::Control& control, ViewHost& host);
  Fl_Widget& Widget() override { return *this; }
  void draw() override;

 protected:
  virtual void DrawBox();
};

View* CreateEditView(widgets::Control& control, ViewHost& host);
View* CreateDriveBoxView(widgets::Control& control, ViewHost& host);
View* CreateFolderListView(widgets::Control& control, ViewHost& host);

}  // namespace rukt::fltk

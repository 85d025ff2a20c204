#pragma once
// One FLTK widget per control of the model, drawn by us. A view reads the model when it
// draws and turns mouse input into the model's user entry points; it never changes the
// model's state itself.

#include <FL/Fl_Widget.H>

#include "fltk/fltk_canvas.h"
#include "widgets/controls.h"

namespace rukt::fltk {

class ImageSet;

// What views need from the window that holds them.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  virtual const ImageSet& Images() const = 0;
};

class View {
 public:
  View(widgets::Control& control, ViewHost& host) : control_(control), host_(host) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  virtual Fl_Widget& Widget() = 0;
  widgets::Control& GetControl() const { return control_; }
  // Takes bounds, visibility and content from the model and redraws.
  virtual void Sync();

 protected:
  // Clips to the control and every box above it: a child may hang over its box's edge.
  void PushClip();
  FltkCanvas MakeCanvas() const { return FltkCanvas(host_.Images()); }

  widgets::Control& control_;
  ViewHost& host_;
};

// A widget's place in layout pixels, and a widget put at a place in layout pixels.
widgets::Rect LayoutOf(const Fl_Widget& widget);
void Place(Fl_Widget& widget, const widgets::Rect& layout);

// Makes the view of `control` inside Fl_Group::current(). A container's view is an
// Fl_Group left open (current) for its children's views; the caller ends it.
View* CreateView(widgets::Control& control, ViewHost& host);

}  // namespace rukt::fltk

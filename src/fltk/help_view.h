#pragma once
// The help window's text pane on FLTK, with a scroll bar of the window's classic look.

#include <FL/Fl_Widget.H>

#include <vector>

#include "help/document.h"
#include "widgets/help_pane.h"
#include "widgets/painters.h"

namespace rukt::fltk {

class HelpView : public Fl_Widget {
 public:
  HelpView(int x, int y, int w, int h);
  void SetBlocks(std::vector<help::Block> blocks);

  void draw() override;
  int handle(int event) override;

 private:
  // The text's sunken field inside the frame, left of the bar, in layout pixels.
  widgets::Rect Field() const;
  // The pane wrapped to the field's width as it is now.
  widgets::HelpPane& Pane();
  widgets::ScrollBar Bar();
  void ScrollTo(int top);

  widgets::HelpPane pane_;
  widgets::ScrollPart press_ = widgets::ScrollPart::kNone;
  int drag_offset_ = 0;
};

}  // namespace rukt::fltk

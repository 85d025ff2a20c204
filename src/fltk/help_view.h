#pragma once
// The help window's text: the help blocks wrapped to the view's width, drawn on white, with
// a scroll bar of the window's classic look.

#include <FL/Fl_Widget.H>

#include <vector>

#include "help/document.h"
#include "widgets/painters.h"

namespace rukt::fltk {

class HelpView : public Fl_Widget {
 public:
  HelpView(int x, int y, int w, int h);
  void SetBlocks(std::vector<help::Block> blocks);
  // Pixels scrolled from the top, and the most there can be.
  int Scrolled() const { return top_; }
  int MaxScroll();
  void ScrollTo(int top);
  // Lines as laid out now, for tests: their text in UTF-8.
  std::vector<std::string> LaidOutLines();

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  struct Placed {
    std::size_t block;
    help::Line line;
    int y;  // from the top of the text
    int height;
  };
  void Layout();
  // The text's sunken field inside the frame, left of the bar, in layout pixels.
  widgets::Rect Field() const;
  int TextWidth() const;
  widgets::ScrollBar Bar();
  void StepBy(int pixels);

  std::vector<help::Block> blocks_;
  std::vector<Placed> placed_;
  int laid_out_width_ = -1;
  int total_height_ = 0;
  int top_ = 0;  // the text's own measures (top_, total_height_) are screen pixels
  widgets::ScrollPart press_ = widgets::ScrollPart::kNone;
  int drag_offset_ = 0;
};

}  // namespace rukt::fltk

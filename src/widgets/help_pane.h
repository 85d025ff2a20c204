#pragma once
// The help window's text pane, drawn alike on both systems: the help blocks wrapped to the
// field's width and drawn on white from the scroll offset, all in layout pixels. Each
// system keeps its window, its scroll bar and its close button.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "help/document.h"
#include "platform/path.h"
#include "widgets/canvas.h"

namespace rukt::widgets {

// The help window's client area in layout pixels: the pane, its frame included, above the
// close button.
struct HelpWindowLayout {
  static constexpr Size kClient{520, 460};
  static constexpr Rect kPane{8, 8, 504, 413};
  static constexpr Rect kClose{437, 429, 75, 23};
  static constexpr const char* kCloseCaption = "\x95\xc2\x82\xb6\x82\xe9";  // 閉じる
};

// The help file's blocks; the missing-file text for what is no regular file that can be read
// whole (a pipe or a device could block the window), or one larger than a help file can be.
std::vector<help::Block> LoadHelp(const platform::Path& file);

class HelpPane {
 public:
  static constexpr int kStep = 20;  // what an arrow or a line key scrolls

  void SetBlocks(std::vector<help::Block> blocks);
  // Wraps the text for a field `field_width` wide, unless it is wrapped for that width.
  void Layout(const TextMetrics& metrics, int field_width);
  // The whole text's height, its margins included.
  int Height() const { return height_; }
  int Scrolled() const { return top_; }
  int MaxScroll(int field_height) const;
  // Clamped to what a field `field_height` high can show; whether the text moved.
  bool ScrollTo(int top, int field_height);
  void Paint(Canvas& canvas, const Rect& field) const;
  // The lines as wrapped, in UTF-8, for tests.
  std::vector<std::string> Lines() const;

 private:
  struct Placed {
    std::size_t block;
    help::Line line;
    int y;  // from the top of the text
  };
  int CharWidth(const TextMetrics& metrics, char32_t c, FontRole role);

  std::vector<help::Block> blocks_;
  std::vector<Placed> placed_;
  std::map<std::pair<char32_t, FontRole>, int> widths_;
  int laid_out_width_ = -1;
  int height_ = 0;
  int top_ = 0;
};

}  // namespace rukt::widgets

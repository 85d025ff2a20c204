#include "widgets/help_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_canvas.h"
#include "widgets/fixed_metrics.h"

namespace rukt::widgets {
namespace {

// A block from ASCII, bold between asterisks.
help::Block MakeBlock(int heading, std::string_view marked) {
  help::Block block{heading, {}};
  bool bold = false;
  for (char c : marked) {
    if (c == '*') {
      bold = !bold;
      continue;
    }
    block.text.push_back({static_cast<char32_t>(c), bold});
  }
  return block;
}

// Widths: 6 px a character in the help's text, 8 in its headings.
TEST(HelpPane, PaintsTheWrappedLinesFromTheScrollOffset) {
  struct Case {
    const char* name;
    std::vector<help::Block> blocks;
    Rect field;
    int scroll;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a heading above a paragraph with a bold run",
       {MakeBlock(1, "Ab"), MakeBlock(0, "x *y*")},
       {5, 7, 100, 120},
       0,
       {"fill 5,7 100x120 ffffff", "clip 5,7 100x120", "name 15,19 heading 000080 Ab",
        "name 15,52 help 000000 x ", "name 27,52 help-bold 000000 y", "unclip"},
       {"Ab", "x y"}},
      {"scrolled as far as it goes, the heading half out at the top",
       {MakeBlock(1, "Ab"), MakeBlock(0, "x *y*")},
       {5, 7, 100, 60},
       30,  // the text is 79 high: 19 at most
       {"fill 5,7 100x60 ffffff", "clip 5,7 100x60", "name 15,0 heading 000080 Ab",
        "name 15,33 help 000000 x ", "name 27,33 help-bold 000000 y", "unclip"},
       {"Ab", "x y"}},
      {"wrapped at the field's width less the margins; a later heading stands apart",
       {MakeBlock(0, "aa bb"), MakeBlock(2, "B")},
       {0, 0, 45, 200},
       0,
       {"fill 0,0 45x200 ffffff", "clip 0,0 45x200", "name 10,11 help 000000 aa",
        "name 10,28 help 000000 bb", "name 10,64 subheading 000080 B", "unclip"},
       {"aa", "bb", "B"}},
      {"lines below the field are not drawn",
       {MakeBlock(0, "a"), MakeBlock(0, "b"), MakeBlock(0, "c")},
       {0, 0, 100, 20},
       0,
       {"fill 0,0 100x20 ffffff", "clip 0,0 100x20", "name 10,11 help 000000 a", "unclip"},
       {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    HelpPane pane;
    pane.SetBlocks(c.blocks);
    pane.Layout(FixedMetrics{}, c.field.width);
    pane.ScrollTo(c.scroll, c.field.height);
    testing::RecordingCanvas canvas;
    pane.Paint(canvas, c.field);
    EXPECT_EQ(canvas.calls, c.calls) << c.name;
    EXPECT_EQ(pane.Lines(), c.lines) << c.name;
  }
}

TEST(HelpPane, ScrollsWithinTheTextAndStartsAtTheTopWithNewBlocks) {
  HelpPane pane;
  pane.SetBlocks({MakeBlock(1, "Ab"), MakeBlock(0, "x *y*")});
  pane.Layout(FixedMetrics{}, 100);
  EXPECT_EQ(pane.Height(), 79);
  EXPECT_FALSE(pane.ScrollTo(-5, 60));
  EXPECT_TRUE(pane.ScrollTo(100, 60));
  EXPECT_EQ(pane.Scrolled(), 19);
  EXPECT_FALSE(pane.ScrollTo(19, 60));
  EXPECT_EQ(pane.MaxScroll(100), 0);
  pane.SetBlocks({MakeBlock(0, "z")});
  EXPECT_EQ(pane.Scrolled(), 0);
  pane.Layout(FixedMetrics{}, 100);
  EXPECT_EQ(pane.Lines(), std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace rukt::widgets

#include "widgets/help_pane.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/recording_canvas.h"
#include "support/temp_dir.h"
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

std::string FirstBlockText(const std::vector<help::Block>& blocks) {
  std::u32string text;
  if (!blocks.empty())
    for (const help::Styled& styled : blocks[0].text) text += styled.c;
  return help::ToUtf8(text);
}

// What cannot be read whole as a help file shows the missing-file text, at once.
TEST(LoadHelp, ReadsARegularFileAndNamesAnythingElseAsMissing) {
  testing::TempDir dir;
  std::ofstream(testing::Utf8Path(dir / "Rukt.hlp")) << "<h1>使い方</h1><p>text</p>";
  std::filesystem::create_directory(testing::Utf8Path(dir / "folder.hlp"));
  std::ofstream(testing::Utf8Path(dir / "big.hlp")) << std::string((1 << 20) + 1, 'x');
  std::vector<std::string> missing = {"none.hlp", "folder.hlp", "big.hlp"};
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir / "pipe.hlp").c_str(), 0600), 0);  // would block a reader
  missing.push_back("pipe.hlp");
#endif
  EXPECT_EQ(FirstBlockText(LoadHelp(platform::Path::FromUtf8(dir / "Rukt.hlp"))), "使い方");
  for (const std::string& name : missing) {
    const std::string file = dir / name;
    EXPECT_EQ(FirstBlockText(LoadHelp(platform::Path::FromUtf8(file))),
              FirstBlockText(help::MissingHelp(file)))
        << name;
  }
}

}  // namespace
}  // namespace rukt::widgets

#include "help/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generator/options.h"

namespace rukt::help {
namespace {

std::string TextOf(const Block& block) {
  std::u32string text;
  for (const Styled& s : block.text) text += s.c;
  return ToUtf8(text);
}

std::string BoldOf(const Block& block) {
  std::u32string text;
  for (const Styled& s : block.text)
    if (s.bold) text += s.c;
  return ToUtf8(text);
}

TEST(HelpDocument, ReadsHeadingsParagraphsBoldAndBreaks) {
  std::vector<Block> blocks = ParseHelp(
      "<html><head><title>RUK Tolvane ヘルプ</title></head><body>\n"
      "<h2>使い方</h2>\n"
      "<p>フォルダを\n選び、  設定を &lt;決めて&gt;&amp;\n"
      "jpg、\ngif、\n"
      "Start を押す。<br>\n次の行 &#x3042;&#12354;</p>\n"
      "<h3><a name=\"x\">見出し</a></h3>\n"
      "<p><b>星型</b>：目次から <b>ALL</b> files</p>\n"
      "<!-- a comment --><p>&bogus; <i>x</i>\x01</p></body></html>");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].heading, 1);
  EXPECT_EQ(TextOf(blocks[0]), "使い方");
  EXPECT_EQ(blocks[1].heading, 0);
  // A line end inside Japanese text joins; other blanks are one.
  EXPECT_EQ(TextOf(blocks[1]),
            "フォルダを選び、 設定を <決めて>& jpg、gif、Start を押す。\n次の行 ああ");
  EXPECT_EQ(blocks[2].heading, 2);
  EXPECT_EQ(TextOf(blocks[2]), "見出し");
  EXPECT_EQ(TextOf(blocks[3]), "星型：目次から ALL files");
  EXPECT_EQ(BoldOf(blocks[3]), "星型ALL");
  EXPECT_EQ(TextOf(blocks[4]), "&bogus; x\xEF\xBF\xBD");
}

TEST(HelpDocument, BreaksOnlyWhereJapaneseAndLatinTextMay) {
  struct Case {
    const char* before;
    const char* after;
    bool may;
  };
  const Case cases[] = {
      {"あ", "い", true},  {"字", "ｶ", true},   {"a", "b", false},   {"a", " ", false},
      {" ", "b", true},    {"あ", "、", false}, {"あ", "。", false}, {"あ", "）", false},
      {"あ", "」", false}, {"（", "あ", false}, {"「", "あ", false}, {"」", "あ", true},
      {"A", "あ", true},   {"あ", "A", true},   {"1", ".", false},   {"「", "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + "|" + c.after);
    EXPECT_EQ(CanBreakBetween(FromUtf8(c.before)[0], FromUtf8(c.after)[0]), c.may);
  }
}

// Every character 10 wide; the line is 50: five characters.
std::vector<std::string> Wrapped(const std::string& text, int width = 50) {
  Block block;
  for (char32_t c : FromUtf8(text)) block.text.push_back({c});
  std::vector<std::string> lines;
  for (const Line& line : Wrap(block, width, [](char32_t, bool) { return 10; })) {
    std::u32string part;
    for (std::size_t i = line.begin; i < line.end; ++i) part += block.text[i].c;
    lines.push_back(ToUtf8(part));
  }
  return lines;
}

TEST(HelpDocument, WrapsToTheWidthByTheRules) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Wrapped("あいうえおかきく"), (Lines{"あいうえお", "かきく"}));
  // 、 may not start a line: お goes down with it.
  EXPECT_EQ(Wrapped("あいうえお、かき"), (Lines{"あいうえ", "お、かき"}));
  // 「 may not end one.
  EXPECT_EQ(Wrapped("あいうえ「かき」"), (Lines{"あいうえ", "「かき」"}));
  // Latin words break at blanks, and blanks do not start a line.
  EXPECT_EQ(Wrapped("ab cd efgh ij"), (Lines{"ab cd", "efgh", "ij"}));
  EXPECT_EQ(Wrapped("ab あいうえお"), (Lines{"ab あい", "うえお"}));
  // A word wider than the line is cut; a forced break stays.
  EXPECT_EQ(Wrapped("abcdefghijk"), (Lines{"abcde", "fghij", "k"}));
  EXPECT_EQ(Wrapped("あい\nう"), (Lines{"あい", "う"}));
  EXPECT_EQ(Wrapped("", 50), Lines{});
  EXPECT_EQ(Wrapped("あいう", 5), (Lines{"あ", "い", "う"}));
}

TEST(HelpDocument, TheMissingFileIsNamed) {
  std::vector<Block> blocks = MissingHelp("/usr/share/rukt/Rukt.hlp");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(TextOf(blocks[0]), "ヘルプファイル /usr/share/rukt/Rukt.hlp が見つかりません。");
}

// The spinner steps through a smaller range than the generator takes, and a typed number
// up to the generator's limit works: the help says both.
TEST(HelpDocument, OurHelpGivesTheSpinnersRangeAndTheGeneratorsLimit) {
  std::ifstream in(RUKT_HELP_SOURCE, std::ios::binary);
  ASSERT_TRUE(in) << RUKT_HELP_SOURCE;
  const std::string html{std::istreambuf_iterator<char>(in), {}};
  struct Case {
    const char* control;
    int spinner_high;  // the up-down's range in the window's layout
    int generator_high;
  };
  const Case cases[] = {
      {"ｻｲｽﾞ", 500, generator::kMaxThumbSize},
      {"行／ﾌｧｲﾙ", 100, generator::kMaxRowsPerPage},
  };
  std::vector<Block> blocks = ParseHelp(html);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto found = std::find_if(blocks.begin(), blocks.end(),
                              [&](const Block& block) { return BoldOf(block) == c.control; });
    ASSERT_NE(found, blocks.end());
    std::string text = TextOf(*found);
    std::erase(text, '\n');
    EXPECT_NE(text.find("1 から " + std::to_string(c.spinner_high) + " まで"), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::to_string(c.generator_high) + " まで"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rukt::help

#include "fltk/dialog_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace rukt::fltk {
namespace {

// Every character 10 px, a blank 4 px: enough to tell where a line breaks.
int FixedWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    width += text[i] == ' ' ? 4 : 10;
  }
  return width;
}

TEST(ParseAccelerator, MarksTheCharacterAfterTheAmpersand) {
  struct Case {
    std::string caption;
    std::string text;
    std::size_t underline;
    std::size_t length;
    char key;
  };
  const std::size_t none = std::string::npos;
  const std::vector<Case> cases = {
      {"はい(&Y)", "はい(Y)", 7, 1, 'y'},
      {"いいえ(&N)", "いいえ(N)", 10, 1, 'n'},
      {"OK", "OK", none, 0, 0},
      {"a&&b", "a&b", none, 0, 0},   // a doubled mark is a literal ampersand
      {"end&", "end&", none, 0, 0},  // a mark with nothing after it stays
      {"&&&x", "&x", 1, 1, 'x'},     // literal, then a mark
      {"&あ", "あ", 0, 3, 0},        // a marked non-ASCII character has no key
      {"&a&b", "ab", 0, 1, 'a'},     // only the first mark counts
  };
  for (const Case& c : cases) {
    Accelerator a = ParseAccelerator(c.caption);
    EXPECT_EQ(a.text, c.text) << c.caption;
    EXPECT_EQ(a.underline, c.underline) << c.caption;
    EXPECT_EQ(a.underline_length, c.length) << c.caption;
    EXPECT_EQ(a.key, c.key) << c.caption;
  }
}

TEST(WrapText, BreaksAtLineBreaksBlanksAndBetweenCharacters) {
  struct Case {
    std::string text;
    int max_width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", 100, {""}},
      {"short", 100, {"short"}},
      {"one\ntwo", 100, {"one", "two"}},
      {"one\r\ntwo\n", 100, {"one", "two", ""}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"aaaa bbbb", 50, {"aaaa", "bbbb"}},         // at the blank, which is dropped
      {"aa bb cc dd", 60, {"aa bb", "cc dd"}},     // at the last blank that fits
      {"abcdefgh", 30, {"abc", "def", "gh"}},      // no blank: between characters
      {"あいうえお", 20, {"あい", "うえ", "お"}},  // never inside a UTF-8 sequence
      {"wide", 5, {"w", "i", "d", "e"}},           // at least one character a line
      {"ab  cd", 25, {"ab", "cd"}},                // blanks at a break are dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.max_width, FixedWidth), c.lines) << c.text;
  }
}

TEST(LayoutDialog, SizesTheBoxToItsTextAndCentresTheButtons) {
  DialogLayout plain =
      LayoutDialog("abcdefghijklmnopqrstuvwxyz0123", false, {20}, 0, 1000, 15, FixedWidth);
  EXPECT_EQ(plain.icon.w, 0);
  EXPECT_EQ(plain.lines.size(), 1u);
  EXPECT_EQ(plain.width, kDialogMargin + 300 + kDialogMargin);
  ASSERT_EQ(plain.buttons.size(), 1u);
  EXPECT_EQ(plain.buttons[0].w, kDialogButtonMinWidth);
  EXPECT_LE(std::abs(plain.buttons[0].x * 2 + plain.buttons[0].w - plain.width), 1);
  EXPECT_EQ(plain.height, plain.buttons[0].y + kDialogButtonHeight + kDialogMargin);

  // A short text stands beside the icon, centred on it; two buttons left to right.
  DialogLayout asked = LayoutDialog("abc", true, {60, 100}, 0, 1000, 15, FixedWidth);
  EXPECT_EQ(asked.icon.w, kDialogIconSize);
  EXPECT_GE(asked.text_x, asked.icon.x + asked.icon.w);
  EXPECT_EQ(asked.text_y, kDialogMargin + (kDialogIconSize - 15) / 2);
  ASSERT_EQ(asked.buttons.size(), 2u);
  EXPECT_EQ(asked.buttons[1].w, 116);
  EXPECT_EQ(asked.buttons[1].x, asked.buttons[0].x + asked.buttons[0].w + kDialogButtonGap);
  EXPECT_GE(asked.buttons[0].y, asked.icon.y + asked.icon.h);
  int row_left = asked.buttons[0].x;
  int row_right = asked.buttons[1].x + asked.buttons[1].w;
  EXPECT_LE(std::abs(row_left - (asked.width - row_right)), 1);

  // A long caption widens the box so the title bar can show it.
  DialogLayout titled = LayoutDialog("a", false, {20}, 400, 1000, 15, FixedWidth);
  EXPECT_GE(titled.width, 400);

  // A long text wraps at the limit and the box grows downwards instead.
  DialogLayout wrapped = LayoutDialog(std::string(50, 'x'), false, {20}, 0, 200, 15, FixedWidth);
  EXPECT_EQ(wrapped.lines.size(), 3u);
  EXPECT_LE(wrapped.width, kDialogMargin + 200 + kDialogMargin);
  EXPECT_EQ(wrapped.buttons[0].y, kDialogMargin + 3 * 15 + 14);
}

}  // namespace
}  // namespace rukt::fltk

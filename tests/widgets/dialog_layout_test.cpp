#include "widgets/dialog_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"
#include "text/cp932.h"

namespace rukt::widgets {
namespace {

// Every character 10 px, a blank 4 px: enough to tell where a line breaks.
int FixedWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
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
      {"\x82\xcd\x82\xa2(&Y)", "\x82\xcd\x82\xa2(Y)", 5, 1, 'y'},  // はい(&Y)
      {"\x82\xa2\x82\xa2\x82\xa6(&N)", "\x82\xa2\x82\xa2\x82\xa6(N)", 7, 1, 'n'},
      {"OK", "OK", none, 0, 0},
      {"a&&b", "a&b", none, 0, 0},         // a doubled mark is a literal ampersand
      {"end&", "end&", none, 0, 0},        // a mark with nothing after it stays
      {"&&&x", "&x", 1, 1, 'x'},           // literal, then a mark
      {"&\x82\xa0", "\x82\xa0", 0, 2, 0},  // a marked double-byte character has no key
      {"&a&b", "ab", 0, 1, 'a'},           // only the first mark counts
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
      {"aaaa bbbb", 50, {"aaaa", "bbbb"}},      // at the blank, which is dropped
      {"aa bb cc dd", 60, {"aa bb", "cc dd"}},  // at the last blank that fits
      {"abcdefgh", 30, {"abc", "def", "gh"}},   // no blank: between characters
      // あいうえお: never inside a double-byte character
      {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8",
       20,
       {"\x82\xa0\x82\xa2", "\x82\xa4\x82\xa6", "\x82\xa8"}},
      {"wide", 5, {"w", "i", "d", "e"}},  // at least one character a line
      {"ab  cd", 25, {"ab", "cd"}},       // blanks at a break are dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.max_width, FixedWidth), c.lines) << c.text;
  }
}

// A text holding names is UTF-8: it breaks between its characters, of two to four bytes.
TEST(WrapText, ATextOfNamesBreaksBetweenItsUtf8Characters) {
  auto width = [](std::string_view utf8) {
    int pixels = 0;
    for (std::size_t i = 0; i < utf8.size(); i += platform::Utf8CharLength(utf8, i)) pixels += 10;
    return pixels;
  };
  const std::string name = "Caf\xC3\xA9\xEC\x82\xAC\xF0\x9F\x8C\xB8";  // Café사🌸
  EXPECT_EQ(WrapText(name, 20, width, true),
            (std::vector<std::string>{"Ca", "f\xC3\xA9", "\xEC\x82\xAC\xF0\x9F\x8C\xB8"}));
  DialogLayout layout = LayoutDialog(name, false, {40}, 0, 20, 15, width, true);
  EXPECT_TRUE(layout.utf8);
  EXPECT_EQ(layout.lines.size(), 3u);
}

TEST(LayoutDialog, SizesTheBoxToItsTextAndCentresTheButtons) {
  DialogLayout plain =
      LayoutDialog("abcdefghijklmnopqrstuvwxyz0123", false, {20}, 0, 1000, 15, FixedWidth);
  EXPECT_EQ(plain.icon.width, 0);
  EXPECT_EQ(plain.lines.size(), 1u);
  EXPECT_EQ(plain.width, kDialogMargin + 300 + kDialogMargin);
  ASSERT_EQ(plain.buttons.size(), 1u);
  EXPECT_EQ(plain.buttons[0].width, kDialogButtonMinWidth);
  EXPECT_LE(std::abs(plain.buttons[0].left * 2 + plain.buttons[0].width - plain.width), 1);
  EXPECT_EQ(plain.height, plain.buttons[0].top + kDialogButtonHeight + kDialogMargin);

  // A short text stands beside the icon, centred on it; two buttons left to right.
  DialogLayout asked = LayoutDialog("abc", true, {60, 100}, 0, 1000, 15, FixedWidth);
  EXPECT_EQ(asked.icon.width, kDialogIconSize);
  EXPECT_GE(asked.text_x, asked.icon.left + asked.icon.width);
  EXPECT_EQ(asked.text_y, kDialogMargin + (kDialogIconSize - 15) / 2);
  ASSERT_EQ(asked.buttons.size(), 2u);
  EXPECT_EQ(asked.buttons[1].width, 116);
  EXPECT_EQ(asked.buttons[1].left,
            asked.buttons[0].left + asked.buttons[0].width + kDialogButtonGap);
  EXPECT_GE(asked.buttons[0].top, asked.icon.top + asked.icon.height);
  int row_left = asked.buttons[0].left;
  int row_right = asked.buttons[1].left + asked.buttons[1].width;
  EXPECT_LE(std::abs(row_left - (asked.width - row_right)), 1);

  // A long caption widens the box so the title bar can show it.
  DialogLayout titled = LayoutDialog("a", false, {20}, 400, 1000, 15, FixedWidth);
  EXPECT_GE(titled.width, 400);

  // A long text wraps at the limit and the box grows downwards instead.
  DialogLayout wrapped = LayoutDialog(std::string(50, 'x'), false, {20}, 0, 200, 15, FixedWidth);
  EXPECT_EQ(wrapped.lines.size(), 3u);
  EXPECT_LE(wrapped.width, kDialogMargin + 200 + kDialogMargin);
  EXPECT_EQ(wrapped.buttons[0].top, kDialogMargin + 3 * 15 + 14);
}

TEST(DialogKey, EscEnterAcceleratorsAndTheFocusRound) {
  const std::vector<char> yes_no = {'y', 'n'};
  const std::vector<char> ok = {0};
  struct Case {
    KeyEvent key;
    const std::vector<char>* keys;
    int focused;
    int finish;
    int focus;
  } cases[] = {
      {{Key::kEscape}, &yes_no, 0, 1, -1},  // Esc is No, whichever button has the focus
      {{Key::kEscape}, &ok, 0, 0, -1},
      {{Key::kEnter}, &yes_no, 0, 0, -1},
      {{Key::kEnter}, &yes_no, 1, 1, -1},
      {{Key::kSpace}, &yes_no, 1, 1, -1},
      {{Key::kChar, 'y'}, &yes_no, 1, 0, -1},
      {{Key::kChar, 'N'}, &yes_no, 0, 1, -1},
      {{Key::kChar, 'x'}, &yes_no, 0, -1, -1},
      {{Key::kChar, 'o'}, &ok, 0, -1, -1},  // "OK" has no accelerator
      {{Key::kTab}, &yes_no, 0, -1, 1},
      {{Key::kTab}, &yes_no, 1, -1, 0},
      {{Key::kShiftTab}, &yes_no, 0, -1, 1},
      {{Key::kRight}, &yes_no, 1, -1, 0},
      {{Key::kLeft}, &yes_no, 1, -1, 0},
      {{Key::kUp}, &yes_no, 0, -1, 1},
      {{Key::kDown}, &ok, 0, -1, 0},
      {{Key::kHome}, &yes_no, 0, -1, -1},
      {{Key::kHelp}, &yes_no, 0, -1, -1},
  };
  for (const Case& c : cases) {
    DialogKeyResult result = DialogKey(c.key, *c.keys, c.focused, c.keys->size() == 2 ? 1 : 0);
    std::string name = std::to_string(static_cast<int>(c.key.key)) + "/" +
                       std::string(1, c.key.ch ? c.key.ch : '-') + " from " +
                       std::to_string(c.focused);
    EXPECT_EQ(result.finish, c.finish) << name;
    EXPECT_EQ(result.focus, c.focus) << name;
  }
}

}  // namespace
}  // namespace rukt::widgets

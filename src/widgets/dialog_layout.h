#pragma once
// The message and question boxes laid out once, for both windows, in layout pixels.
// Texts are CP932, as the model holds them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/controls.h"

namespace rukt::widgets {

// A caption with an accelerator mark, as "はい(&Y)": "&" marks the next character, "&&"
// is a literal "&".
struct Accelerator {
  std::string text;                           // as shown, without the marks
  std::size_t underline = std::string::npos;  // byte offset of the marked character
  std::size_t underline_length = 0;
  char key = 0;  // the marked character in lower case when it is ASCII, else 0
};
Accelerator ParseAccelerator(std::string_view caption);

// What a key does in a box whose buttons have the accelerator keys `keys` (0 for none) and
// `focused` the focus: Esc ends it with `escape_index`, Enter and Space with the focused
// button, a button's key with that button; Tab, Shift+Tab and the arrows move the focus round
// the buttons. Both -1: the key is not the box's.
struct DialogKeyResult {
  int finish = -1;
  int focus = -1;
};
DialogKeyResult DialogKey(const KeyEvent& key, const std::vector<char>& keys, int focused,
                          int escape_index);

using WidthFunction = std::function<int(std::string_view)>;

// Splits at line breaks ("\n", "\r\n") and wraps lines wider than `max_width`: at the last
// blank when there is one, otherwise between characters. Never splits a double-byte character and
// always puts at least one character on a line. `utf8`: the text is UTF-8, not CP932.
std::vector<std::string> WrapText(std::string_view text, int max_width, const WidthFunction& width,
                                  bool utf8 = false);

struct DialogLayout {
  int width = 0;
  int height = 0;
  Rect icon;  // width 0: no icon
  int text_x = 0;
  int text_y = 0;  // top of the first line
  int line_height = 0;
  std::vector<std::string> lines;
  bool utf8 = false;          // the lines hold names as the system has them, in UTF-8
  std::vector<Rect> buttons;  // left to right
};

inline constexpr int kDialogMargin = 12;
inline constexpr int kDialogIconSize = 32;
inline constexpr int kDialogButtonHeight = 23;
inline constexpr int kDialogButtonMinWidth = 75;
// As the Linux window always had it; the Windows box's 8 px was a drift.
inline constexpr int kDialogButtonGap = 6;

// The box sized to its text: the icon top left, the text beside it (centred on the icon
// when shorter), the buttons centred in a row below. `button_text_widths` gives one entry
// per button; the window is at least wide enough for `caption_width` in its title bar.
DialogLayout LayoutDialog(std::string_view text, bool has_icon,
                          const std::vector<int>& button_text_widths, int caption_width,
                          int max_text_width, int line_height, const WidthFunction& width,
                          bool utf8 = false);

}  // namespace rukt::widgets

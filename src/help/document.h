#pragma once
// The help file as both windows show it: our small HTML (headings, paragraphs, bold, line
// breaks) read into blocks of characters, and those blocks wrapped to a width by the rules
// of Japanese text. Pure: the renderers measure and draw.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rukt::help {

struct Styled {
  char32_t c;
  bool bold = false;
  friend bool operator==(const Styled&, const Styled&) = default;
};

struct Block {
  int heading = 0;  // 0: a paragraph; 1 for <h1> and <h2>, 2 for <h3> and below
  std::vector<Styled> text;  // '\n' where the file breaks the line
};

// Tags other than h1-h6, p, br, b, strong and the head are dropped with their markup only;
// blanks run together as HTML does, and a line end between two Japanese characters goes.
std::vector<Block> ParseHelp(std::string_view html_utf8);

// What the window says for a help file it cannot read.
std::vector<Block> MissingHelp(std::string_view file_utf8);

// Whether a line may end between `before` and `after`: at blanks; between two characters
// when either is Japanese, except before closing marks (、。）」 and their kind) and after
// opening ones (（「 and their kind); never inside a Latin word.
bool CanBreakBetween(char32_t before, char32_t after);

// One line of a block: text[begin, end), blanks at its end left out.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const Line&, const Line&) = default;
};

using CharWidth = std::function<int(char32_t, bool bold)>;

// The lines of `block` within `width`. A word wider than the width is cut where it
// overflows, so every line holds at least one character.
std::vector<Line> Wrap(const Block& block, int width, const CharWidth& char_width);

// UTF-8 and back, for the renderers; invalid bytes become U+FFFD.
std::u32string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

}  // namespace rukt::help

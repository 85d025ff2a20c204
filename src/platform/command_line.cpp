#include "platform/command_line.h"

#include <type_traits>

namespace rukt::platform {

namespace {

template <class Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> words;
  std::basic_string<Char> word;
  bool in_word = false;
  bool quoted = false;
  for (Char c : text) {
    // Neither a blank nor a quote is ever part of a longer character, in CP932 or UTF-16.
    auto byte = static_cast<std::make_unsigned_t<Char>>(c);
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (byte <= 32 && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) { return Split(text); }

std::vector<std::wstring> SplitCommandLine(std::wstring_view text) { return Split(text); }

}  // namespace rukt::platform

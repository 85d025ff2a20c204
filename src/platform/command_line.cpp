/*
 * Cuts a text into words in one pass, with one flag for a word begun and one for open quotes.
 */
#include "platform/command_line.h"

namespace rukt::platform {

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      quoted = !quoted;
      // A quote alone begins a word, so "" gives an empty one.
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

}  // namespace rukt::platform

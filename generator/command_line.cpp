#include "generator/system.h"

namespace rukt::generator {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;
    } else if (!quoted && byte <= 0x20) {
      if (in_argument) args.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  if (in_argument) args.push_back(std::move(current));
  return args;
}

}  // namespace rukt::generator

#include "platform/paths.h"

#include "text/cp932.h"

namespace rukt::platform {

std::size_t FindDelimiter(std::string_view path, char delimiter, std::size_t from) {
  for (std::size_t pos = 0; pos < path.size(); pos += text::CharLength(path, pos))
    if (pos >= from && path[pos] == delimiter) return pos;
  return std::string_view::npos;
}

std::size_t FindLastDelimiter(std::string_view path, char delimiter) {
  std::size_t found = std::string_view::npos;
  for (std::size_t pos = 0; pos < path.size(); pos += text::CharLength(path, pos))
    if (path[pos] == delimiter) found = pos;
  return found;
}

std::string JoinPath(std::string folder, std::string_view name, char delimiter) {
  if (!folder.empty() && !text::LastCharIs(folder, delimiter)) folder += delimiter;
  folder.append(name);
  return folder;
}

bool IsRoot(std::string_view path, char delimiter) { return text::LastCharIs(path, delimiter); }

bool MatchPattern(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with backtracking over the last '*'; '?' matches one whole
  // character.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += text::CharLength(name, n);
      continue;
    }
    if (p < pattern.size()) {
      std::size_t plen = text::CharLength(pattern, p);
      std::size_t nlen = text::CharLength(name, n);
      if (plen == nlen && text::EqualsIgnoreCase(pattern.substr(p, plen), name.substr(n, nlen))) {
        p += plen;
        n += nlen;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    // Let the last '*' take one more character and try again from there.
    p = star + 1;
    resume += text::CharLength(name, resume);
    n = resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace rukt::platform

#include "platform/paths.h"

#include "platform/path.h"

namespace rukt::platform {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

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
      n += Utf8CharLength(name, n);
      continue;
    }
    if (p < pattern.size()) {
      std::size_t plen = Utf8CharLength(pattern, p);
      std::size_t nlen = Utf8CharLength(name, n);
      if (plen == nlen && SameIgnoringCase(pattern.substr(p, plen), name.substr(n, nlen))) {
        p += plen;
        n += nlen;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    // Let the last '*' take one more character and try again from there.
    p = star + 1;
    resume += Utf8CharLength(name, resume);
    n = resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace rukt::platform

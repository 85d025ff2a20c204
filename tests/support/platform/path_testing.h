#pragma once
// Names as the tests write them: UTF-8 literals, compared with and printed from Path.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace rukt::platform {

inline bool operator==(const Path& path, std::string_view utf8) {
  return path == Path::FromUtf8(utf8);
}

inline void PrintTo(const Path& path, std::ostream* out) { *out << '"' << path.Shown() << '"'; }

inline Path operator""_p(const char* utf8, std::size_t length) {
  return Path::FromUtf8(std::string_view(utf8, length));
}

inline std::vector<std::string> ShownAll(const std::vector<Path>& paths) {
  std::vector<std::string> shown;
  for (const Path& path : paths) shown.push_back(path.Shown());
  return shown;
}

}  // namespace rukt::platform

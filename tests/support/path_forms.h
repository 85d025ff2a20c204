#pragma once
// The two forms of paths, so that a table written with "/" runs against both systems'.

#include <string>
#include <string_view>

namespace rukt::testing {

struct PathForm {
  char delimiter;
  const char* root;
  const char* name;
};

inline constexpr PathForm kPathForms[] = {{'/', "/", "posix"}, {'\\', "C:\\", "windows"}};

// "/a/b" in `form`: "/a/b" or "C:\a\b"; a relative path keeps no root.
inline std::string InForm(const PathForm& form, std::string_view posix_path) {
  std::string result;
  if (!posix_path.empty() && posix_path.front() == '/') {
    result = form.root;
    posix_path.remove_prefix(1);
  }
  for (char c : posix_path) result += c == '/' ? form.delimiter : c;
  return result;
}

}  // namespace rukt::testing

#pragma once
// Paths as the layers above the platform handle them: CP932 texts with the platform's
// delimiter, searched a whole character at a time, since a CP932 trail byte can be 0x5C.

#include <cstddef>
#include <string>
#include <string_view>

namespace rukt::platform {

// The first delimiter at or after `from` that is a character of its own; npos when none.
std::size_t FindDelimiter(std::string_view path, char delimiter, std::size_t from = 0);
// The last such delimiter; npos when none.
std::size_t FindLastDelimiter(std::string_view path, char delimiter);

// `folder`, a delimiter unless it already ends with one, and `name`.
std::string JoinPath(std::string folder, std::string_view name, char delimiter);

// A trailing delimiter appears only at a root ("/", "C:\").
bool IsRoot(std::string_view path, char delimiter);

// Case-insensitive (ASCII) match of a CP932 name against a pattern with * and ?.
bool MatchPattern(std::string_view pattern, std::string_view name);

}  // namespace rukt::platform

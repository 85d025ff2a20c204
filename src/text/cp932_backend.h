#pragma once
// The system's own converters under cp932.cpp: iconv on Linux, the code page functions on
// Windows. Only cp932.cpp calls them; it applies the rules where the systems' tables
// differ, so both systems give the same results.

#include <string>
#include <string_view>

namespace rukt::text::backend {

// True when the whole of `in` converts; `out` then holds the result.
bool Cp932ToUtf8(std::string_view in, std::string& out);
bool Utf8ToCp932(std::string_view in, std::string& out);

}  // namespace rukt::text::backend

#pragma once
// The probe's pattern rule, shared by the POSIX platform and the test platform.

#include <string_view>

namespace rukt::platform {

// Case-insensitive (ASCII) match of a name against a pattern with * and ?, both as the file
// system has them (UTF-8, or any bytes): "?" takes one whole UTF-8 character, or one byte
// that starts none.
bool MatchPattern(std::string_view pattern, std::string_view name);

}  // namespace rukt::platform

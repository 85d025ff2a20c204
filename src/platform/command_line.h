#pragma once
// The one rule by which parameter texts and command lines become arguments.

#include <string>
#include <string_view>
#include <vector>

namespace rukt::platform {

// Splits a parameter text as the Windows runtime splits a command line: blanks and control
// characters separate, double quotes group and are removed, a backslash is plain (also
// before a quote, so "C:\" stays C:\).
std::vector<std::string> SplitCommandLine(std::string_view text);

// A program started with a parameter text finds the text itself in this variable, in the
// form of its arguments: words alone cannot tell a line that starts with a blank (an empty
// first word) from one that does not.
inline constexpr const char* kParameterTextVariable = "RUKT_PARAMETERS";

}  // namespace rukt::platform

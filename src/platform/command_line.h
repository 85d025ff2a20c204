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
// The same for a wide command line, as Windows gives it.
std::vector<std::wstring> SplitCommandLine(std::wstring_view text);

}  // namespace rukt::platform

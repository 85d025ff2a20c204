#pragma once
// The log real-window tests synchronise on: one line per event, flushed at once, appended
// to the file named by RUKT_EVENT_LOG. Nothing is written when the variable is unset.

#include <string>
#include <string_view>

namespace rukt::win32 {

void LogEvent(std::string_view line);

// A text on one log line: newlines become the two characters "\n".
std::string OneLine(std::string_view text);

}  // namespace rukt::win32

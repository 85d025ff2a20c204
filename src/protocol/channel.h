#pragma once
// What the window tells the generator it starts besides the parameter line, and the words
// of the channel the generator answers on. Older and newer programs on either side read
// these same bytes.

#include <string_view>

namespace rukt::protocol {

// The variables of the environment the generator is started with, so that its parameter
// line stays as it is.
//
// The exact parameter text, in the form of the arguments: words alone cannot tell a line
// that starts with a blank (an empty first word) from one that does not.
inline constexpr const char* kParameterTextVariable = "RUKT_PARAMETERS";
// The folder to write in, whole: Windows cannot start a program in a folder whose name is
// longer than MAX_PATH, so the working folder alone may not be it.
inline constexpr const char* kFolderVariable = "RUKT_FOLDER";
// POSIX: the number of the inherited descriptor to write to. Windows: the name of the named
// pipe to open for writing.
inline constexpr const char* kChannelVariable = "RUKT_CHANNEL";
// Windows only: the name of a manual-reset event that is set when the program should stop.
// On POSIX the request is SIGTERM.
inline constexpr const char* kCancelVariable = "RUKT_CANCEL";

// A line is its kind, a blank and its fields, UTF-8, ending with "\n"; fields after the first
// are separated by tabs, which no field holds. A reader leaves out a kind it does not know,
// so a newer generator can say more to an older window.
namespace channel {

inline constexpr std::string_view kProgress = "progress";  // progress DONE TOTAL
inline constexpr std::string_view kSkipped = "skipped";    // skipped NAME<TAB>CAUSE
inline constexpr std::string_view kMessage = "message";    // message TEXT, shown as it is
inline constexpr std::string_view kEnd = "end";            // end CODE, the last line
// cause CAUSE<TAB>FIELDS...: why the run refused something, for the window to say in its
// own names. For the two number causes: SUBJECT<TAB>VALUE<TAB>LOW<TAB>HIGH.
inline constexpr std::string_view kCause = "cause";

// The causes.
inline constexpr std::string_view kNotANumber = "not-a-number";  // empty, or not digits only
inline constexpr std::string_view kOutOfRange = "out-of-range";  // digits, not LOW to HIGH

// The subjects of the number causes: the options the window has a control for.
inline constexpr std::string_view kThumbnailSize = "size";  // /P
inline constexpr std::string_view kRowsPerPage = "rows";    // /D
inline constexpr std::string_view kPerRow = "per-row";      // /S

}  // namespace channel
}  // namespace rukt::protocol

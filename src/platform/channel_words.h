#pragma once
// The words of the run channel, which the generator writes and the window reads. A line is
// its kind, a blank and its fields, UTF-8, ending with "\n"; fields after the first are
// separated by tabs, which no field holds. A reader leaves out a kind it does not know, so
// a newer generator can say more to an older window.

#include <string_view>

namespace rukt::platform::channel {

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

}  // namespace rukt::platform::channel

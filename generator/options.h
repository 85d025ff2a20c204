#pragma once
// The command line of ruk.exe: what each word means and which words are refused.
// Parsing touches no file; the caller decides what to do with the result.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rukt::generator {

enum class LinkForm { kStar, kRing };
enum class DateForm { kNone, kYearFirst, kMonthFirst };

inline constexpr int kDefaultPerRow = 4;
inline constexpr int kMaxThumbSize = 4096;
inline constexpr int kMaxPerRow = 1000;
inline constexpr int kMaxRowsPerPage = 9999;

struct Options {
  LinkForm form = LinkForm::kStar;
  std::string name;              // UTF-8, may be empty
  std::string type_code;         // empty: the standard set
  int rows_per_page = 0;         // /Dn; 0 writes one unsplit page
  int thumb_size = 0;            // /Pn; 0 makes no thumbnails
  bool bound_both = false;       // /M
  bool relative = false;         // /R
  bool line_breaks = false;      // /L
  bool titles = false;           // /Q
  int per_row = kDefaultPerRow;  // /Sn
  DateForm date = DateForm::kNone;
  bool center = false;      // /C
  bool image_info = false;  // /I
};

// A number switch's value that was refused, for the window to say in the names of its own
// controls: the words are those of protocol/channel.h.
struct RefusedNumber {
  std::string_view cause;    // kNotANumber or kOutOfRange
  std::string_view subject;  // kThumbnailSize, kRowsPerPage or kPerRow
  std::string value;         // as given, after the switch letter
  int low = 0;
  int high = 0;
  bool operator==(const RefusedNumber&) const = default;
};

struct ParseResult {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  Options options;
  std::string error;     // one line, without the program name, when action is kError
  std::string japanese;  // the same for the window, in Japanese; empty when `refused`
  std::optional<RefusedNumber> refused;
};

// `args` excludes the program name. "-h", "--help", "-V" and "--version" are options only
// as the one argument; elsewhere they are words like any other. Without a NAME (an empty
// one counts) the star form is refused.
ParseResult ParseArguments(std::span<const std::string_view> args);

// The words to parse when the window gave its exact parameter text: a text that starts with
// a blank has an empty NAME first. A text whose words are not `words` is someone else's and
// changes nothing.
std::vector<std::string> WordsOfParameterText(std::string_view exact_text,
                                              std::vector<std::string> words);

// `bytes` fit for a one-line message: control characters shown as \xNN, since file names
// and arguments may hold line breaks.
std::string MessageText(std::string_view bytes);

std::string HelpText();
std::string UsageText();  // the first lines of HelpText
std::string VersionText();

}  // namespace rukt::generator

#include "generator/options.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/command_line.h"
#include "protocol/channel.h"

namespace rukt::generator {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits only: "+5", " 5", "5x" and an empty value are all refused.
std::optional<int> ParseNumber(std::string_view text, int low, int high) {
  if (!AllDigits(text)) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

bool HasPathDelimiter(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos;
}

}  // namespace

ParseResult ParseArguments(std::span<const std::string_view> args) {
  ParseResult result;
  Options& options = result.options;
  auto fail = [&result](std::string message, std::string japanese) {
    result.action = ParseResult::Action::kError;
    result.error = MessageText(message);
    result.japanese = MessageText(japanese);
    return result;
  };
  // Only alone, so that a NAME such as "-h" or "--version" from the window still works.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    result.action = ParseResult::Action::kHelp;
    return result;
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
    result.action = ParseResult::Action::kVersion;
    return result;
  }

  int words = 0;
  bool ring = false;
  bool star_switch = false;  // any switch that only the star form takes
  bool date_seen = false;
  std::string first_star_switch;
  for (std::string_view arg : args) {
    if (arg.empty() || arg[0] != '/') {
      ++words;
      if (words == 1) {
        options.name = std::string(arg);
      } else if (words == 2) {
        options.type_code = std::string(arg);
      } else {
        return fail("too many words: \"" + std::string(arg) + "\" (NAME and TYPE are all it takes)",
                    "パラメータの語が多すぎます: 「" + std::string(arg) +
                        "」（名前と種類のほかは / で始まるスイッチです）");
      }
      continue;
    }
    std::string_view body = arg.substr(1);
    if (body.empty())
      return fail("a lone \"/\" is not a switch", "「/」だけではスイッチになりません");
    char letter = Lower(body[0]);
    std::string_view value = body.substr(1);
    auto number = [&](int low, int high) -> std::optional<int> {
      return ParseNumber(value, low, high);
    };
    // The window words these itself: its controls are not named by switches.
    auto bad_number = [&](std::string_view subject, int low, int high) {
      fail("bad number in " + std::string(arg) + ": expected " + std::to_string(low) + " to " +
               std::to_string(high),
           "");
      namespace channel = protocol::channel;
      bool integer = AllDigits(value.starts_with('-') ? value.substr(1) : value);
      result.refused = RefusedNumber{integer ? channel::kOutOfRange : channel::kNotANumber, subject,
                                     MessageText(value), low, high};
      return result;
    };
    auto unknown_switch = [&] {
      return fail("unknown switch " + std::string(arg),
                  "「" + std::string(arg) + "」というスイッチはありません");
    };
    bool takes_value = letter == 'd' || letter == 'p' || letter == 's' || letter == 'a';
    if (!takes_value && !value.empty()) return unknown_switch();
    switch (letter) {
      case 't':
        ring = true;
        continue;
      case 'a': {
        DateForm form;
        if (value == "1") {
          form = DateForm::kYearFirst;
        } else if (value == "2") {
          form = DateForm::kMonthFirst;
        } else {
          return fail("unknown switch " + std::string(arg) + " (/A1 or /A2)",
                      "「" + std::string(arg) + "」というスイッチはありません（/A1 か /A2 です）");
        }
        if (date_seen && options.date != form) {
          return fail("/A1 and /A2 exclude each other", "/A1 と /A2 は一緒に使えません");
        }
        date_seen = true;
        options.date = form;
        continue;
      }
      case 'c':
        options.center = true;
        continue;
      case 'i':
        options.image_info = true;
        continue;
      default:
        break;
    }
    // The rest belong to the star form only.
    if (!star_switch) first_star_switch = std::string(arg);
    star_switch = true;
    switch (letter) {
      case 'd':
        if (auto n = number(1, kMaxRowsPerPage)) {
          options.rows_per_page = *n;
        } else {
          return bad_number(protocol::channel::kRowsPerPage, 1, kMaxRowsPerPage);
        }
        break;
      case 'p':
        if (auto n = number(1, kMaxThumbSize)) {
          options.thumb_size = *n;
        } else {
          return bad_number(protocol::channel::kThumbnailSize, 1, kMaxThumbSize);
        }
        break;
      case 's':
        if (auto n = number(1, kMaxPerRow)) {
          options.per_row = *n;
        } else {
          return bad_number(protocol::channel::kPerRow, 1, kMaxPerRow);
        }
        break;
      case 'm':
        options.bound_both = true;
        break;
      case 'r':
        options.relative = true;
        break;
      case 'l':
        options.line_breaks = true;
        break;
      case 'q':
        options.titles = true;
        break;
      default:
        return unknown_switch();
    }
  }

  if (ring) {
    if (words > 0) {
      return fail("/t takes no NAME or TYPE: \"" + options.name + "\"",
                  "/t には名前も種類も付けません: 「" + options.name + "」");
    }
    if (star_switch) {
      return fail(first_star_switch + " is not used with /t",
                  first_star_switch + " は /t と一緒に使えません");
    }
    options.form = LinkForm::kRing;
    return result;
  }
  // Writing ".HTM" for a forgotten NAME is no answer; an empty one must be asked for.
  if (words == 0) return fail("no NAME given (and no /t)", "名前がありません（/t もありません）");
  if (HasPathDelimiter(options.name)) {
    return fail("NAME must not hold a path delimiter: \"" + options.name + "\"",
                "名前にフォルダーの区切り（/ や \\）は使えません: 「" + options.name + "」");
  }
  return result;
}

std::vector<std::string> WordsOfParameterText(std::string_view exact_text,
                                              std::vector<std::string> words) {
  if (platform::SplitCommandLine(exact_text) != words) return words;
  if (!exact_text.empty() && exact_text[0] == ' ') words.insert(words.begin(), std::string());
  return words;
}

std::string MessageText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string VersionText() { return "ruk.exe 1.3.0 (RUK Tolvane page generator)\n"; }

std::string UsageText() {
  std::string help = HelpText();
  return help.substr(0, help.find("\n\n") + 1);
}

std::string HelpText() {
  return R"(Usage: ruk.exe NAME [TYPE] [/Dn] [/Pn] [/M] [/R] [/L] [/Q] [/Sn] [/A1|/A2] [/C] [/I]
       ruk.exe /t [/A1|/A2] [/C] [/I]
       ruk.exe -h | --help | -V | --version

Writes HTML pages (UTF-8) for the files of the current folder.

Index form (NAME):
  NAME.HTM lists every file; with /Dn the list is split into pages named after the
  first four bytes of NAME in CP932 followed by 000.HTM, 001.HTM, ... An empty NAME ("")
  writes .HTM (000.HTM, ... when split). The options above are options only alone;
  "-h" among other words is a NAME.
Tour form (/t):
  TOUR000.HTM, TOUR001.HTM, ... show one file each, with previous and next links that
  wrap around, always relative, and each image as a viewing copy in ruk_thumbs.

TYPE    which files are listed: none = htm html txt jpg jpeg gif png; ALL = every file and
        subfolder; GRA = images (jpg jpeg gif png webp); anything else = that extension.
/Dn     split into pages of n rows (a row holds /S entries)
/Pn     thumbnails n pixels high (with /M: at most n wide and n high)
/M      the thumbnail size bounds both width and height
/R      relative links in the index (otherwise absolute file:// URLs)
/L      each text entry on its own line
/Q      file names as titles under thumbnails and images
/Sn     entries per row (default 4)
/A1     add each file's date as YYYY/MM/DD;  /A2 as MM/DD/YYYY (a photograph's date
        is the date it was taken, when it records one)
/C      centre the content
/I      add pixel size and file size of images

Switch letters may be given in either case. Thumbnails are kept in the folder ruk_thumbs
and made again only when the image or the size options change.

The first page (NAME.HTM, TOUR000.HTM or the first split page) is replaced whatever it
holds. The other pages of a series are written only over pages of ruk.exe: when a file
made otherwise has one of their names, no page is written. One run at a time writes in
a folder.

Exit status: 0 done; 1 done, but some files could not be read (see the messages);
2 bad arguments, nothing written; 3 the pages could not be written, or a file not made
by ruk.exe has a page name of the series; 4 another run is writing pages in the folder,
nothing written; 5 cancelled, no page changed.

Started by the window, the program also reports to it: the variable RUKT_CHANNEL names
where progress, unreadable files, messages (in Japanese) and the exit status go, and
SIGTERM (on Windows the event named by RUKT_CANCEL) cancels the run. Pages are written
under temporary names and take their own names only once every page is written, so a
cancelled run leaves the pages as they were.
)";
}

}  // namespace rukt::generator

// The generator's argument parser on arbitrary argument vectors (words separated by NUL
// bytes): it never crashes, errors are one printable line, switch letters ignore case, and
// whatever it accepts means the same when written back as a command line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "generator/options.h"
#include "protocol/pages.h"
#include "text/cp932.h"

namespace {

using rukt::generator::DateForm;
using rukt::generator::LinkForm;
using rukt::generator::Options;
using rukt::generator::ParseArguments;
using rukt::generator::ParseResult;

constexpr std::size_t kMaxWords = 64;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(const Options& a, const Options& b) {
  return a.form == b.form && a.name == b.name && a.type_code == b.type_code &&
         a.rows_per_page == b.rows_per_page && a.thumb_size == b.thumb_size &&
         a.bound_both == b.bound_both && a.relative == b.relative &&
         a.line_breaks == b.line_breaks && a.titles == b.titles && a.per_row == b.per_row &&
         a.date == b.date && a.center == b.center && a.image_info == b.image_info;
}

bool Same(const ParseResult& a, const ParseResult& b) {
  if (a.action != b.action) return false;
  return a.action != ParseResult::Action::kRun || Same(a.options, b.options);
}

ParseResult Parse(const std::vector<std::string>& words) {
  std::vector<std::string_view> views(words.begin(), words.end());
  return ParseArguments(views);
}

// A command line that says exactly `options`, built without looking at how it was given.
std::vector<std::string> Canonical(const Options& options) {
  std::vector<std::string> words;
  if (options.form == LinkForm::kRing) {
    words.push_back("/t");
  } else {
    words.push_back(options.name);  // an empty NAME is a word too
    if (!options.type_code.empty()) words.push_back(options.type_code);
    if (options.rows_per_page) words.push_back("/D" + std::to_string(options.rows_per_page));
    if (options.thumb_size) words.push_back("/P" + std::to_string(options.thumb_size));
    if (options.bound_both) words.push_back("/M");
    if (options.relative) words.push_back("/R");
    if (options.line_breaks) words.push_back("/L");
    if (options.titles) words.push_back("/Q");
    if (options.per_row != rukt::generator::kDefaultPerRow)
      words.push_back("/S" + std::to_string(options.per_row));
  }
  if (options.date == DateForm::kYearFirst) words.push_back("/A1");
  if (options.date == DateForm::kMonthFirst) words.push_back("/A2");
  if (options.center) words.push_back("/C");
  if (options.image_info) words.push_back("/I");
  return words;
}

void CheckAccepted(const Options& options) {
  Check(options.rows_per_page >= 0 && options.rows_per_page <= rukt::generator::kMaxRowsPerPage);
  Check(options.thumb_size >= 0 && options.thumb_size <= rukt::generator::kMaxThumbSize);
  Check(options.per_row >= 1 && options.per_row <= rukt::generator::kMaxPerRow);
  if (options.form == LinkForm::kRing) {
    Options ring_only;
    ring_only.form = LinkForm::kRing;
    ring_only.date = options.date;
    ring_only.center = options.center;
    ring_only.image_info = options.image_info;
    Check(Same(options, ring_only));
    return;
  }
  // Pages are never written outside the target folder.
  Check(options.name.find_first_of("/\\") == std::string::npos);
  Check(options.name.empty() || options.name[0] != '/');
  std::string page = rukt::protocol::StarPageName(options.name);
  Check(page.find('/') == std::string::npos);
  if (options.rows_per_page > 0) {
    if (auto cp932 = rukt::text::FromUTF8(options.name)) {
      const std::string prefix = rukt::protocol::SplitPrefix(*cp932);
      // CP932 0x5C may come back as a backslash: a plain character here, not a delimiter.
      Check(prefix.find_first_of(std::string_view("/\0", 2)) == std::string::npos);
      Check(prefix.size() <= 12);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= input.size() && words.size() < kMaxWords;) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    words.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (input.empty()) words.clear();

  ParseResult result = Parse(words);
  Check(Same(result, Parse(words)));

  // Help and version only as the one word; elsewhere those are words like any other.
  const bool alone = words.size() == 1;
  const bool help = alone && (words[0] == "--help" || words[0] == "-h");
  const bool version = alone && (words[0] == "--version" || words[0] == "-V");
  Check((result.action == ParseResult::Action::kHelp) == help);
  Check((result.action == ParseResult::Action::kVersion) == version);

  switch (result.action) {
    case ParseResult::Action::kError:
      // Printed as one line on stderr.
      Check(!result.error.empty());
      for (char c : result.error) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
      break;
    case ParseResult::Action::kRun: {
      CheckAccepted(result.options);
      std::vector<std::string> canonical = Canonical(result.options);
      // A NAME such as "-x" alone reads back as a NAME, but "-h" alone is the option.
      if (canonical.size() != 1 || !canonical[0].starts_with("-")) {
        ParseResult again = Parse(canonical);
        Check(again.action == ParseResult::Action::kRun && Same(again.options, result.options));
      }
      break;
    }
    case ParseResult::Action::kHelp:
    case ParseResult::Action::kVersion:
      break;
  }

  // Switch letters in either case mean the same.
  std::vector<std::string> flipped = words;
  for (std::string& word : flipped) {
    if (word.size() < 2 || word[0] != '/') continue;
    char& letter = word[1];
    if (letter >= 'a' && letter <= 'z') {
      letter = static_cast<char>(letter - 'a' + 'A');
    } else if (letter >= 'A' && letter <= 'Z') {
      letter = static_cast<char>(letter - 'A' + 'a');
    }
  }
  Check(Same(result, Parse(flipped)));
  return 0;
}

#include "generator/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "generator/generator.h"
#include "generator/system.h"
#include "platform/command_line.h"
#include "protocol/channel.h"

namespace rukt::generator {
namespace {

// As the window starts it: the words of the line, with the line itself beside them.
ParseResult Parse(const std::string& line) {
  std::vector<std::string> args = WordsOfParameterText(line, platform::SplitCommandLine(line));
  std::vector<std::string_view> views(args.begin(), args.end());
  return ParseArguments(views);
}

TEST(Arguments, LinesTheFrontEndComposes) {
  struct Case {
    std::string line;
    Options expected;
  };
  Options defaults_line;  // Index /P100 /M /R /L /S2 /C
  defaults_line.name = "Index";
  defaults_line.thumb_size = 100;
  defaults_line.bound_both = true;
  defaults_line.relative = true;
  defaults_line.line_breaks = true;
  defaults_line.per_row = 2;
  defaults_line.center = true;

  Options ring;
  ring.form = LinkForm::kRing;
  ring.date = DateForm::kYearFirst;
  ring.center = true;

  Options photos;  // every other switch
  photos.name = "Photos";
  photos.type_code = "GRA";
  photos.rows_per_page = 10;
  photos.thumb_size = 120;
  photos.titles = true;
  photos.per_row = 4;
  photos.date = DateForm::kMonthFirst;
  photos.image_info = true;

  Options no_thumbs;  // an empty OutputName: the line starts with a blank
  no_thumbs.type_code = "ALL";
  no_thumbs.bound_both = true;
  no_thumbs.relative = true;
  no_thumbs.line_breaks = true;
  no_thumbs.center = true;

  Options lower = defaults_line;
  Options bare;  // nothing but a blank for the name
  bare.thumb_size = 50;
  Options dash = defaults_line;  // a window name that looks like an option
  dash.name = "-2024";

  const Case cases[] = {
      {"Index /P100 /M /R /L /S2 /C ", defaults_line},
      {"Index /p100 /m /r /l /s2 /c", lower},
      {"/t /A1 /C ", ring},
      {"/T /a1 /c", ring},
      {"Photos GRA /D10 /P120 /Q /S4 /A2 /I ", photos},
      {" ALL /M /R /L /C ", no_thumbs},
      {" /P50 ", bare},
      {"-2024 /P100 /M /R /L /S2 /C ", dash},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.line);
    ASSERT_EQ(r.action, ParseResult::Action::kRun) << c.line << ": " << r.error;
    const Options& o = r.options;
    const Options& e = c.expected;
    EXPECT_EQ(o.form, e.form) << c.line;
    EXPECT_EQ(o.name, e.name) << c.line;
    EXPECT_EQ(o.type_code, e.type_code) << c.line;
    EXPECT_EQ(o.rows_per_page, e.rows_per_page) << c.line;
    EXPECT_EQ(o.thumb_size, e.thumb_size) << c.line;
    EXPECT_EQ(o.bound_both, e.bound_both) << c.line;
    EXPECT_EQ(o.relative, e.relative) << c.line;
    EXPECT_EQ(o.line_breaks, e.line_breaks) << c.line;
    EXPECT_EQ(o.titles, e.titles) << c.line;
    EXPECT_EQ(o.per_row, e.per_row) << c.line;
    EXPECT_EQ(o.date, e.date) << c.line;
    EXPECT_EQ(o.center, e.center) << c.line;
    EXPECT_EQ(o.image_info, e.image_info) << c.line;
  }
}

TEST(Arguments, NameMayHoldBlanksAndJapaneseAsOneArgument) {
  std::vector<std::string_view> args = {"My 写真", "jpg", "/P80"};
  ParseResult r = ParseArguments(args);
  ASSERT_EQ(r.action, ParseResult::Action::kRun);
  EXPECT_EQ(r.options.name, "My 写真");
  EXPECT_EQ(r.options.type_code, "jpg");
}

TEST(Arguments, RefusedLines) {
  const char* lines[] = {
      "Index GRA extra",  // a third word
      "Index /X",         // unknown switch
      "Index /",          // lone slash
      "Index /P",         // missing number
      "Index /Pabc",      // not a number
      "Index /P0",        // out of range
      "Index /P+5",
      "Index /P99999",
      "Index /D0",
      "Index /S0",
      "Index /S-1",  // the front end can write it; no row holds -1 thumbnails
      "Index /A3",
      "Index /A",
      "Index /A1 /A2",
      "Index /Mx",
      "Index /tour",
      "sub/Index",  // path delimiters
      "..\\Index",
      "/t Index",  // the ring form takes no words
      "/t /P100",  // nor star switches
      "/t /R",
      "/P50",  // no NAME: by hand, it was forgotten
      "",
  };
  for (const char* line : lines) {
    ParseResult r = Parse(line);
    EXPECT_EQ(r.action, ParseResult::Action::kError) << line;
    EXPECT_FALSE(r.error.empty()) << line;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << line;
  }
}

// The window says these in the names of its own controls; the terminal keeps the switch.
TEST(Arguments, RefusedNumbersCarryTheirCauseAndSubject) {
  namespace words = protocol::channel;
  struct Case {
    const char* line;
    RefusedNumber refused;
  };
  const Case cases[] = {
      {"Index /Pabc", {words::kNotANumber, words::kThumbnailSize, "abc", 1, kMaxThumbSize}},
      {"Index /P", {words::kNotANumber, words::kThumbnailSize, "", 1, kMaxThumbSize}},
      {"Index /P+5", {words::kNotANumber, words::kThumbnailSize, "+5", 1, kMaxThumbSize}},
      {"Index /P0", {words::kOutOfRange, words::kThumbnailSize, "0", 1, kMaxThumbSize}},
      {"Index /P99999999999",
       {words::kOutOfRange, words::kThumbnailSize, "99999999999", 1, kMaxThumbSize}},
      {"Index /D10000", {words::kOutOfRange, words::kRowsPerPage, "10000", 1, kMaxRowsPerPage}},
      {"Index /S-1", {words::kOutOfRange, words::kPerRow, "-1", 1, kMaxPerRow}},
      {"Index /S1x", {words::kNotANumber, words::kPerRow, "1x", 1, kMaxPerRow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = Parse(c.line);
    EXPECT_EQ(r.action, ParseResult::Action::kError);
    ASSERT_TRUE(r.refused);
    EXPECT_EQ(*r.refused, c.refused);
    EXPECT_EQ(r.japanese, "");
    std::string line = c.line;
    EXPECT_NE(r.error.find(line.substr(line.find('/'))), std::string::npos) << r.error;
  }
  EXPECT_FALSE(Parse("Index /X").refused);
}

TEST(Arguments, HelpAndVersionOnlyAsTheOneArgument) {
  using Action = ParseResult::Action;
  const std::pair<const char*, Action> cases[] = {
      {"--help", Action::kHelp},       {"-h", Action::kHelp},
      {"--version", Action::kVersion}, {"-V", Action::kVersion},
      {"Index --help", Action::kRun},  {"-h /P100", Action::kRun},
      {"--version GRA", Action::kRun}, {"Index /X --help", Action::kError},
  };
  for (const auto& [line, action] : cases) EXPECT_EQ(Parse(line).action, action) << line;
  EXPECT_EQ(Parse("-h /P100").options.name, "-h");
  std::string help = HelpText();
  for (const char* word : {"/D", "/P", "/M", "/R", "/L", "/Q", "/S", "/A1", "/A2", "/C", "/I", "/t",
                           "ALL", "GRA", "TOUR000.HTM"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  std::string status = help.substr(help.find("Exit status:"));
  for (int code : {kExitDone, kExitSkipped, kExitBadArguments, kExitNotWritten, kExitBusy}) {
    EXPECT_NE(status.find(std::to_string(code) + " "), std::string::npos) << code;
  }
}

// Only the window's own text, whose words are the ones given, can make the NAME empty.
TEST(Arguments, TheExactParameterTextTellsAnEmptyName) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* text;
    Words words;
    Words expected;
  };
  const Case cases[] = {
      {" GRA /P100 ", {"GRA", "/P100"}, {"", "GRA", "/P100"}},
      {"GRA /P100 ", {"GRA", "/P100"}, {"GRA", "/P100"}},
      {" GRA /P100 ", {"Index", "/P100"}, {"Index", "/P100"}},  // someone else's text
      {"/t /A1 ", {"/t", "/A1"}, {"/t", "/A1"}},
      {" ", {}, {""}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordsOfParameterText(c.text, c.words), c.expected) << '"' << c.text << '"';
  }
}

// The words the program gets from the command line the front end composes: the same rule
// as its launcher's, so "C:\" stays C:\ and a quoted name keeps its blanks.
TEST(CommandLine, SplitAsTheLauncherJoins) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"ruk.exe Index /P100", {"ruk.exe", "Index", "/P100"}},
      {"  \"C:\\Program Files\\ruk.exe\"\t\"写真 帳\"  /S2 ",
       {"C:\\Program Files\\ruk.exe", "写真 帳", "/S2"}},
      {"ruk.exe \"C:\\\" /R", {"ruk.exe", "C:\\", "/R"}},
      {"ruk.exe a\\\"b c\"d", {"ruk.exe", "a\\b cd"}},
      {"ruk.exe \"\" x", {"ruk.exe", "", "x"}},
      {"ruk.exe\x01"
       "a\x1F\x7F",
       {"ruk.exe", "a", "\x7F"}},
      {"ruk.exe \"open", {"ruk.exe", "open"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace rukt::generator

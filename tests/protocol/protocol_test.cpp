// What the two programs say to each other, byte for byte: a window and a generator of
// different builds must still read each other.
#include <gtest/gtest.h>

#include <string>

#include "protocol/channel.h"
#include "protocol/exit_codes.h"
#include "protocol/pages.h"
#include "text/cp932.h"

namespace rukt::protocol {
namespace {

// The pages of a name as the window hands it over; the split page's name is cut at the
// fourth CP932 byte, also through a double-byte character.
TEST(PageNames, NamesOfTheFirstPage) {
  struct Case {
    std::string name;  // CP932
    std::string star;  // UTF-8 file names
    std::string split;
  } cases[] = {
      {"Index", "Index.HTM", "Inde000.HTM"},
      {"ab", "ab.HTM", "ab000.HTM"},
      {"", ".HTM", "000.HTM"},
      {*text::FromUTF8("ﾌ写真"), "ﾌ写真.HTM", "ﾌ写_000.HTM"},
      {*text::FromUTF8("1月の旅"), "1月の旅.HTM", "1月_000.HTM"},
      {*text::FromUTF8("写真集"), "写真集.HTM", "写真000.HTM"},
      {*text::FromUTF8("ソファ"), "ソファ.HTM", "ソフ000.HTM"},  // trail byte 0x5C
      {*text::FromUTF8("ｱｲｳｴｵ"), "ｱｲｳｴｵ.HTM", "ｱｲｳｴ000.HTM"},    // single bytes
      {"a\x80z", "a_z.HTM", "a_z000.HTM"},                       // no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StarPageName(text::ToFileName(c.name)), c.star) << c.star;
    EXPECT_EQ(NumberedPageName(SplitPrefix(c.name), 0), c.split) << c.star;
  }
}

TEST(PageNames, NumberedSeries) {
  struct Case {
    std::string prefix;
    std::size_t number;
    std::string page;
  } cases[] = {
      {std::string(kTourPrefix), 0, "TOUR000.HTM"},
      {"TOUR", 7, "TOUR007.HTM"},
      {"Inde", 999, "Inde999.HTM"},
      {"Inde", 1000, "Inde1000.HTM"},
      {"", 12, "012.HTM"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberedPageName(c.prefix, c.number), c.page);
}

// Windows opens the device, not a file, for these names, with any extension: such a page
// could not be opened in a browser nor removed in the file browser.
TEST(PageNames, NamesWindowsKeepsForDevices) {
  struct Case {
    std::string_view name;
    bool reserved;
  } cases[] = {
      {"CON.HTM", true},
      {"con.htm", true},
      {"Nul.HTM", true},
      {"AUX", true},
      {"PRN.tar.gz", true},
      {"COM1.HTM", true},
      {"com9.HTM", true},
      {"LPT1.HTM", true},
      {"lpt9", true},
      {"CON .HTM", true},
      {"NUL  .x", true},
      {"CON.000.HTM", true},
      {"CONIN$.HTM", true},
      {"conout$.HTM", true},
      {"COM\xC2\xB9.HTM", true},
      {"LPT\xC2\xB3.HTM", true},
      {"CONSOLE.HTM", false},
      {"COM0.HTM", false},
      {"COM10.HTM", false},
      {"LPT.HTM", false},
      {"COM1000.HTM", false},
      {"CON000.HTM", false},
      {".HTM", false},
      {"ACON.HTM", false},
      {"Index.HTM", false},
      {"TOUR000.HTM", false},
      {"COM\xC2\xB4.HTM", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReservedName(c.name), c.reserved) << c.name;
}

TEST(ChannelBytes, WordsAndVariables) {
  struct Case {
    std::string_view word;
    std::string_view bytes;
  } cases[] = {
      {kParameterTextVariable, "RUKT_PARAMETERS"},
      {kChannelVariable, "RUKT_CHANNEL"},
      {kCancelVariable, "RUKT_CANCEL"},
      {channel::kProgress, "progress"},
      {channel::kSkipped, "skipped"},
      {channel::kMessage, "message"},
      {channel::kEnd, "end"},
      {channel::kCause, "cause"},
      {channel::kNotANumber, "not-a-number"},
      {channel::kOutOfRange, "out-of-range"},
      {channel::kThumbnailSize, "size"},
      {channel::kRowsPerPage, "rows"},
      {channel::kPerRow, "per-row"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.word, c.bytes);
}

TEST(ChannelBytes, ExitCodes) {
  const int codes[] = {kExitDone,       kExitSkipped, kExitBadArguments,
                       kExitNotWritten, kExitBusy,    kExitCancelled};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(codes[i], i);
}

}  // namespace
}  // namespace rukt::protocol

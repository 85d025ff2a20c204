#include <gtest/gtest.h>

#include <string>

#include "win32/help.h"
#include "win32/wide.h"

namespace rukt::win32 {
namespace {

TEST(WideText, CP932RoundTripsAndWhatItCannotHoldIsRefused) {
  const std::string cp932 = "\x83\x5c\x83\x74\x83\x67 a\\b";  // ソフト a\b
  EXPECT_EQ(Wide(cp932), L"\x30BD\x30D5\x30C8 a\\b");
  EXPECT_EQ(FromWide(Wide(cp932)), cp932);
  struct Case {
    const wchar_t* typed;
  };
  for (Case c : {Case{L"\xD55C"}, Case{L"a\xD800"}, Case{L"\xDC00z"}, Case{L"\x00A9"}}) {
    EXPECT_EQ(FromWide(c.typed), std::nullopt) << Utf8(c.typed);
  }
  // A broken byte spoils only itself; what CP932 could not hold of a name shows as on Linux.
  // Neither names a file.
  EXPECT_EQ(Wide("a\x81"), L"a_");
  EXPECT_EQ(Wide("a\xFF\\b"), L"a?\\b");
  EXPECT_EQ(WideName("a\x81"), std::nullopt);
  EXPECT_EQ(WideName("a\xFF"), std::nullopt);
  EXPECT_EQ(WideName(cp932), Wide(cp932));
}

TEST(HelpText, HeadingsParagraphsAndBreaksStandApartAndTagsGo) {
  struct Case {
    const char* html;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"<html><head><title>T</title></head><body><h2>A</h2><p>one<br>\ntwo</p><p>three</p>",
       L"\x25A0 A\r\n\r\none\r\ntwo\r\n\r\nthree\r\n"},
      {"<p>x &amp; y &lt;z&gt; <b>bold</b></p><h3><a name=\"n\">B</a></h3><p>c</p>",
       L"x & y <z> bold\r\n\r\n\r\n\x25A0 B\r\n\r\nc\r\n"},
      {"<p>  many   blanks\n  here </p>", L"many blanks here\r\n"},
      {"<ul><li>a</li><li>b</li></ul>", L"a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpText(c.html), c.text) << c.html;
}

TEST(HelpText, AMissingFileIsNamedInTheWindow) {
  std::wstring text = MissingHelpText(L"C:\\rukt\\Rukt.hlp");
  EXPECT_NE(text.find(L"C:\\rukt\\Rukt.hlp"), std::wstring::npos);
  EXPECT_NE(text.find(L"\x898B\x3064\x304B\x308A\x307E\x305B\x3093"), std::wstring::npos);
}

}  // namespace
}  // namespace rukt::win32

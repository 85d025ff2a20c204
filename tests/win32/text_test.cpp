#include <gtest/gtest.h>

#include <string>

#include "win32/help.h"

namespace rukt::win32 {
namespace {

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

// Texts at the wide API, converted for every Windows file by one set of functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/cp932.h"
#include "text/wide.h"

namespace rukt::text {
namespace {

// "ソフト写真": both of its first characters end with the byte of "\".
const std::string kJapanese = "\x83\x5C\x83\x74\x83\x67\x8E\xCA\x90\x5E";

TEST(WideText, Utf8TakesNothingAwayAndRefusesNothing) {
  EXPECT_EQ(WideFromUtf8("ソフト写真 a\\b"), L"ソフト写真 a\\b");
  EXPECT_EQ(Utf8FromWide(L"ソフト写真 a\\b"), "ソフト写真 a\\b");
  EXPECT_EQ(WideFromUtf8(""), L"");
  EXPECT_EQ(Utf8FromWide(L""), "");
  EXPECT_EQ(Utf8FromWide(L"\U0001F600"), "\xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(WideFromUtf8("a\xC3z"), L"a\xFFFDz");              // cut short
  EXPECT_EQ(Utf8FromWide(L"a\xD800z"), "a\xEF\xBF\xBDz");      // a lone surrogate
}

// A name: what has no character names no file, and a name the system gives keeps a
// stand-in where CP932 cannot hold a character.
TEST(WideText, NamesBothWays) {
  struct ToWide {
    std::string cp932;
    std::optional<std::wstring> wide;
  } to_wide[] = {
      {kJapanese, L"ソフト写真"}, {"", L""}, {"a\x80", std::nullopt},  // no character
      {"a\x83", std::nullopt},                                         // lead byte cut off
      {"a\xFF", std::nullopt},                                         // text::kNoCharacter
  };
  for (const ToWide& c : to_wide) EXPECT_EQ(WideFromCp932(c.cp932), c.wide) << c.cp932;
  struct FromWide {
    std::wstring wide;
    char replacement;
    std::string cp932;
  } from_wide[] = {
      {L"C:\\ソフト写真", '?', "C:\\" + kJapanese},
      {L"a\U0001F600b", '?', "a?b"},  // outside CP932
      {L"\u00A5", '?', "?"},          // never the delimiter's byte
      {L"a\xD800"
       L"b",
       '?', "a?b"},  // a lone surrogate
      {L"C:\\x\U0001F600", kNoCharacter, "C:\\x\xFF"},
      {L"", '?', ""},
  };
  for (const FromWide& c : from_wide) {
    EXPECT_EQ(Cp932FromWide(c.wide, c.replacement), c.cp932) << Utf8FromWide(c.wide);
  }
}

TEST(WideText, ShownTextRoundTripsAndWhatTypedTextCannotHoldIsRefused) {
  const std::string cp932 = "\x83\x5c\x83\x74\x83\x67 a\\b";  // ソフト a\b
  EXPECT_EQ(WideForShowing(cp932), L"\x30BD\x30D5\x30C8 a\\b");
  EXPECT_EQ(Cp932FromWideExact(WideForShowing(cp932)), cp932);
  for (const wchar_t* typed : {L"\xD55C", L"a\xD800", L"\xDC00z", L"\x00A9"}) {
    EXPECT_EQ(Cp932FromWideExact(typed), std::nullopt) << Utf8FromWide(typed);
  }
  // A broken byte spoils only itself; what CP932 could not hold of a name shows as on Linux.
  EXPECT_EQ(WideForShowing("a\x81"), L"a_");
  EXPECT_EQ(WideForShowing("a\xFF\\b"), L"a?\\b");
}

}  // namespace
}  // namespace rukt::text

#include "text/cp932.h"

#include <gtest/gtest.h>

namespace rukt::text {
namespace {

const std::string kSo = "\x83\x5C";     // ソ: its trail byte is a backslash
const std::string kKatakanaA = "\xB1";  // half-width ｱ, one byte

TEST(Cp932Walk, LeadBytesAndLengths) {
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0x9F));
  EXPECT_TRUE(IsLeadByte(0xE0));
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_FALSE(IsLeadByte(0xA1));
  EXPECT_FALSE(IsLeadByte(0xDF));
  EXPECT_FALSE(IsLeadByte('\\'));
  EXPECT_EQ(CharLength(kSo, 0), 2u);
  EXPECT_EQ(CharLength(kKatakanaA, 0), 1u);
  EXPECT_EQ(CharLength("\x83", 0), 1u);  // lead byte cut off at the end
}

TEST(Cp932Walk, LastCharacterTest) {
  struct Case {
    std::string text;
    char c;
    bool expected;
  } cases[] = {
      {"/tmp/x", '/', false},
      {"/tmp/x/", '/', true},
      {"/", '/', true},
      {"", '/', false},
      {"C:\\" + kSo, '\\', false},  // the trail byte 0x5C is not a backslash
      {"C:\\" + kSo + "\\", '\\', true},
      {"\xB1\\", '\\', true},  // half-width katakana is a single byte
      {"\x83\x5C\x83\x5C", '\\', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastCharIs(c.text, c.c), c.expected) << c.text;
  }
  EXPECT_EQ(LastChar("ab" + kSo), kSo);
  EXPECT_EQ(LastChar("a\xB1"), "\xB1");
}

TEST(Cp932Cut, CutsBytesEvenInsideACharacter) {
  EXPECT_EQ(CutBytes("Index", 4), "Inde");
  EXPECT_EQ(CutBytes("ab", 4), "ab");
  EXPECT_EQ(CutBytes("a" + kSo + "b", 2), "a\x83");
}

TEST(Cp932Convert, RoundTripAndRefusals) {
  const std::string sample = "\x83\x5C\x83\x74\x83\x40\x83\x43\x83\x8B \xB1\xB2 abc";
  auto utf8 = ToUTF8(sample);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, "ソファイル ｱｲ abc");
  auto back = FromUTF8(*utf8);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample);
  EXPECT_FALSE(ToUTF8("a\x83"));   // cut double-byte character
  EXPECT_FALSE(ToUTF8("\x80"));    // unassigned byte
  EXPECT_FALSE(FromUTF8("😀"));     // not in CP932
  EXPECT_FALSE(FromUTF8("\xff"));  // not UTF-8
  EXPECT_EQ(ToUTF8(""), std::optional<std::string>(""));
}

// Where the two systems' tables differ, both give these results.
TEST(Cp932Convert, SameTableOnEverySystem) {
  // Single bytes Windows reads as U+0080 or private-use characters and iconv refuses.
  for (const char* text : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF", "a\xA0"})
    EXPECT_FALSE(ToUTF8(text)) << text;
  EXPECT_EQ(ToFileName("a\xFD"
                       "b\x80\xA0\xFF"),
            "a_b___");
  EXPECT_EQ(ToUTF8("\x81\x80"), std::optional<std::string>("÷"));  // 0x80 as a trail byte

  // Characters that would come back as an ASCII look-alike (the path delimiter, the tilde)
  // and Windows' own extras name nothing.
  for (const char* text : {"¥", "‾", "\xC2\x80", "\xEF\xA3\xB0", "\xEF\xA3\xB3"}) {
    EXPECT_FALSE(FromUTF8(text)) << text;
    bool lossless = true;
    EXPECT_EQ(FromFileName(std::string("a") + text + "b", &lossless), "a?b") << text;
    EXPECT_FALSE(lossless) << text;
  }
  // The JIS forms of seven codes are those codes, as are the forms the code page reads back;
  // and the CP932 counterparts of the refused ones stand for themselves.
  struct Case {
    const char* utf8;
    const char* cp932;
  } kept[] = {{"〜", "\x81\x60"},
              {"～", "\x81\x60"},
              {"—", "\x81\x5C"},
              {"―", "\x81\x5C"},
              {"−", "\x81\x7C"},
              {"－", "\x81\x7C"},
              {"‖", "\x81\x61"},
              {"∥", "\x81\x61"},
              {"¢", "\x81\x91"},
              {"￠", "\x81\x91"},
              {"£", "\x81\x92"},
              {"￡", "\x81\x92"},
              {"¬", "\x81\xCA"},
              {"￢", "\x81\xCA"},
              {"＼", "\x81\x5F"},
              {"\\", "\\"},
              {"~", "~"},
              {"旅行〜2024",
               "\x97\xB7\x8D\x73\x81\x60"
               "2024"}};
  for (const Case& c : kept) {
    EXPECT_EQ(FromUTF8(c.utf8), std::optional<std::string>(c.cp932)) << c.utf8;
    bool lossless = false;
    EXPECT_EQ(FromFileName(c.utf8, &lossless), c.cp932) << c.utf8;
    EXPECT_TRUE(lossless) << c.utf8;
  }
}

// Every character of the code page reads to UTF-8 and back to a code that reads the same
// (the NEC and IBM rows hold a few duplicates, so the bytes may differ).
TEST(Cp932Convert, EveryCharacterComesBack) {
  int characters = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = -1; trail < 256; ++trail) {
      std::string text(1, static_cast<char>(lead));
      if (trail >= 0) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) break;
        text += static_cast<char>(trail);
      }
      auto utf8 = ToUTF8(text);
      if (!utf8) continue;
      if (trail >= 0 && !IsTrailByte(static_cast<unsigned char>(trail))) continue;  // two
      ++characters;
      auto back = FromUTF8(*utf8);
      ASSERT_TRUE(back) << *utf8;
      EXPECT_EQ(ToUTF8(*back), utf8) << *utf8;
    }
  }
  EXPECT_EQ(characters, 191 + 9604);  // single bytes, then double-byte ones with user rows
}

TEST(Cp932FileName, UnconvertibleBytesBecomeUnderscore) {
  EXPECT_EQ(ToFileName("Index.HTM"), "Index.HTM");
  EXPECT_EQ(ToFileName("\x83\x5C"
                       "000.HTM"),
            "ソ000.HTM");
  EXPECT_EQ(ToFileName("ab\x83"
                       "000.HTM"),
            "ab_000.HTM");  // lead byte cut from its trail
  bool lossless = true;
  EXPECT_EQ(FromFileName("ソ.txt", &lossless), "\x83\x5C.txt");
  EXPECT_TRUE(lossless);
  EXPECT_EQ(FromFileName("a😀b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
}

TEST(Cp932Compare, AsciiCaseOnlyAndWholeCharacters) {
  EXPECT_TRUE(EqualsIgnoreCase("RUK.EXE", "ruk.exe"));
  EXPECT_FALSE(EqualsIgnoreCase("RUK.EXE", "ruk.ex"));
  // 0x83 0x41 and 0x83 0x61 are different characters although 0x41/0x61 are A/a.
  EXPECT_FALSE(EqualsIgnoreCase("\x83\x41", "\x83\x61"));
  EXPECT_TRUE(EqualsIgnoreCase("\x83\x41x", "\x83\x41X"));
}

}  // namespace
}  // namespace rukt::text

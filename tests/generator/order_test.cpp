#include "generator/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rukt::generator {
namespace {

// Each list is in the order expected; it must come out so from any order it starts in.
TEST(NaturalOrder, SortsAsExpectedFromAnyStart) {
  const std::vector<std::vector<std::string>> cases = {
      // Digit runs by value, ASCII letters without case, leading zeros and then the bytes
      // telling apart what is otherwise the same.
      {"A.txt", "b.txt", "img02.jpg", "img2.jpg", "img10.jpg", "IMG11.jpg", "x9y9", "x9y10",
       "z.txt", "写真.png"},
      // Full-width letters and digits among the ASCII ones, their digits by value.
      {"IMG2.jpg", "ＩＭＧ３.jpg", "img11.jpg", "IMG12.jpg", "ＩＭＧ０１２.jpg", "ｉｍｇ13.jpg",
       "IMG１００.jpg"},
      {"ABC", "abc", "ＡＢＣ", "abd"},
      // Half-width katakana with the full-width ones, voiced marks joined to their letter.
      {"カメラ1", "ｶﾒﾗ2", "カメラ10", "ガイド", "ｶﾞｲﾄﾞ", "ガイド2", "ｷ", "パン", "ﾊﾟﾝ"},
      {"ウ", "ヴ", "ｳﾞ"},
      // Latin letters with marks with the plain ones, composed or not.
      {"Ærø", "aerø2", "emile1", "Émile2", "e\xCC\x81mile3", "emile4", "Œuvre", "straße",
       "strasse2", "Zoë", "zoe2"},
      // Bytes that are no UTF-8 still take a place of their own.
      {"a", "a\xFF", "b", "\xC3", "\xFF"},
  };
  for (const auto& expected : cases) {
    for (std::size_t shift = 0; shift < expected.size(); ++shift) {
      std::vector<std::string> names(expected.rbegin(), expected.rend());
      std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shift), names.end());
      std::sort(names.begin(), names.end(), NaturalLess);
      EXPECT_EQ(names, expected) << "from shift " << shift;
    }
  }
}

TEST(NaturalOrder, FoldedFormsShareAKey) {
  const struct {
    const char* a;
    const char* b;
  } same[] = {
      {"ＩＭＧ０１２", "IMG12"},
      {"img012", "IMG12"},
      {"ｶﾒﾗ", "カメラ"},
      {"ｶﾞｲﾄﾞ", "ガイド"},
      {"ﾊﾟﾝ", "パン"},
      {"カ\xE3\x82\x99", "ガ"},
      {"Émile", "emile"},
      {"e\xCC\x81mile", "emile"},
      {"ÅNGSTRÖM", "angstrom"},
      {"Łódź", "lodz"},
      {"　", " "},
  };
  for (const auto& c : same) EXPECT_EQ(NaturalKey(c.a), NaturalKey(c.b)) << c.a << " " << c.b;
  const struct {
    const char* a;
    const char* b;
  } apart[] = {{"カ", "ガ"}, {"ハ", "パ"}, {"か", "カ"}, {"a1", "a10"}, {"ｷ", "ｷﾞ"}};
  for (const auto& c : apart) EXPECT_NE(NaturalKey(c.a), NaturalKey(c.b)) << c.a << " " << c.b;
  EXPECT_FALSE(NaturalLess("a", "a"));
}

}  // namespace
}  // namespace rukt::generator

#include "generator/order.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rukt::generator {
namespace {

// The code point at `pos`, and its length in bytes; length 0 for a byte that begins no
// valid sequence, which then stands for itself.
std::size_t Decode(std::string_view s, std::size_t pos, char32_t* code_point) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code_point = value;
  return length;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The Latin letters with marks of Latin-1 and Latin Extended-A, as the letters without.
struct LatinRun {
  char32_t first;
  char32_t last;
  std::string_view plain;
};
constexpr std::array<LatinRun, 48> kLatin = {{
    {0xC0, 0xC5, "a"},   {0xC6, 0xC6, "ae"},   {0xC7, 0xC7, "c"},   {0xC8, 0xCB, "e"},
    {0xCC, 0xCF, "i"},   {0xD0, 0xD0, "d"},    {0xD1, 0xD1, "n"},   {0xD2, 0xD6, "o"},
    {0xD8, 0xD8, "o"},   {0xD9, 0xDC, "u"},    {0xDD, 0xDD, "y"},   {0xDE, 0xDE, "th"},
    {0xDF, 0xDF, "ss"},  {0xE0, 0xE5, "a"},    {0xE6, 0xE6, "ae"},  {0xE7, 0xE7, "c"},
    {0xE8, 0xEB, "e"},   {0xEC, 0xEF, "i"},    {0xF0, 0xF0, "d"},   {0xF1, 0xF1, "n"},
    {0xF2, 0xF6, "o"},   {0xF8, 0xF8, "o"},    {0xF9, 0xFC, "u"},   {0xFD, 0xFD, "y"},
    {0xFE, 0xFE, "th"},  {0xFF, 0xFF, "y"},    {0x100, 0x105, "a"}, {0x106, 0x10D, "c"},
    {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},  {0x11C, 0x123, "g"}, {0x124, 0x127, "h"},
    {0x128, 0x131, "i"}, {0x132, 0x133, "ij"}, {0x134, 0x135, "j"}, {0x136, 0x138, "k"},
    {0x139, 0x142, "l"}, {0x143, 0x14B, "n"},  {0x14C, 0x151, "o"}, {0x152, 0x153, "oe"},
    {0x154, 0x159, "r"}, {0x15A, 0x161, "s"},  {0x162, 0x167, "t"}, {0x168, 0x173, "u"},
    {0x174, 0x175, "w"}, {0x176, 0x178, "y"},  {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"},
}};

const LatinRun* LatinPlain(char32_t c) {
  if (c < 0xC0 || c > 0x17F) return nullptr;
  for (const LatinRun& run : kLatin) {
    if (c >= run.first && c <= run.last) return &run;
  }
  return nullptr;
}

// U+FF61 to U+FF9F as their full-width forms.
constexpr std::array<char16_t, 63> kHalfWidth = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// The katakana with the voiced mark (゛) or the semi-voiced one (゜) added; 0 when there is
// none. Marks come after the letter, half-width or combining.
char32_t Voiced(char32_t kana, bool semi) {
  const bool ka_to = kana >= 0x30AB && kana <= 0x30C8;
  const bool ha_ho = kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0;
  if (semi) return ha_ho ? kana + 2 : 0;
  if (kana == 0x30A6) return 0x30F4;  // ヴ
  if (ha_ho) return kana + 1;
  // カ to ト take the mark on every other code point, but for ッ (0x30C3) the step shifts.
  if (ka_to && ((kana <= 0x30C1 && (kana - 0x30AB) % 2 == 0) ||
                (kana >= 0x30C4 && (kana - 0x30C4) % 2 == 0))) {
    return kana + 1;
  }
  return 0;
}

bool IsVoicedMark(char32_t c) { return c == 0xFF9E || c == 0x3099; }
bool IsSemiVoicedMark(char32_t c) { return c == 0xFF9F || c == 0x309A; }

// One folded character of `name` from `pos`; its bytes are added to `pos`. `ascii` gets the
// ASCII character it stands for (0 when none), else `text` its folded text.
void FoldNext(std::string_view name, std::size_t* pos, char* ascii, std::string* text) {
  char32_t c = 0;
  std::size_t length = Decode(name, *pos, &c);
  *ascii = 0;
  text->clear();
  if (length == 0) {
    *text += name[*pos];
    *pos += 1;
    return;
  }
  *pos += length;
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFF01 - 0x21;
  if (c == 0x3000) c = ' ';
  if (c >= 0x300 && c <= 0x36F) return;  // a combining mark, as a name written decomposed has
  if (c < 0x80) {
    *ascii = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    return;
  }
  if (const LatinRun* run = LatinPlain(c)) {
    if (run->plain.size() == 1) {
      *ascii = run->plain[0];
    } else {
      *text = run->plain;
    }
    return;
  }
  if (c >= 0xFF61 && c <= 0xFF9F) c = kHalfWidth[c - 0xFF61];
  if (c >= 0x30A1 && c <= 0x30FA && *pos < name.size()) {
    char32_t mark = 0;
    std::size_t mark_length = Decode(name, *pos, &mark);
    if (mark_length != 0 && (IsVoicedMark(mark) || IsSemiVoicedMark(mark))) {
      if (char32_t voiced = Voiced(c, IsSemiVoicedMark(mark))) {
        c = voiced;
        *pos += mark_length;
      }
    }
  }
  AppendUtf8(c, text);
}

}  // namespace

std::string NaturalKey(std::string_view name) {
  std::string key;
  key.reserve(name.size() + 8);
  std::string digits;
  std::string text;
  auto end_digits = [&] {
    if (digits.empty()) return;
    std::size_t zeros = digits.find_first_not_of('0');
    std::string_view value = std::string_view(digits).substr(std::min(zeros, digits.size()));
    // A run of digits sorts where a digit would, and by its length before its digits. No
    // name of any system holds more than 255 of them.
    key += '0';
    key += static_cast<char>(std::min<std::size_t>(value.size(), 255));
    key += value;
    digits.clear();
  };
  for (std::size_t pos = 0; pos < name.size();) {
    char ascii = 0;
    FoldNext(name, &pos, &ascii, &text);
    if (ascii >= '0' && ascii <= '9') {
      digits += ascii;
      continue;
    }
    end_digits();
    if (ascii != 0) {
      key += ascii;
    } else {
      key += text;
    }
  }
  end_digits();
  return key;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  if (int c = NaturalKey(a).compare(NaturalKey(b)); c != 0) return c < 0;
  return a < b;
}

}  // namespace rukt::generator

#include "text/cp932.h"

#include <algorithm>

#include "text/cp932_backend.h"

namespace rukt::text {

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos])) &&
      IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
    return 2;
  return 1;
}

std::string_view LastChar(std::string_view text) {
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < text.size()) {
    last = pos;
    pos += CharLength(text, pos);
  }
  return text.substr(last);
}

bool LastCharIs(std::string_view text, char c) {
  std::string_view last = LastChar(text);
  return last.size() == 1 && last[0] == c;
}

std::string CutBytes(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

namespace {

// Single bytes the systems' tables disagree on: Windows reads 0x80 as U+0080 and 0xA0,
// 0xFD-0xFF as private-use characters, iconv has no character for them. They are none here.
bool IsUnassignedSingleByte(unsigned char byte) {
  return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

bool IsUnassignedChar(std::string_view character) {
  return character.size() == 1 && IsUnassignedSingleByte(static_cast<unsigned char>(character[0]));
}

// Length of the UTF-8 character that starts at `pos` as its first byte announces it, cut
// short where the continuation bytes end; a stray byte is one.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  while (length < expected && pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

// CP932 -> UTF-8. On failure `out` holds what converted before the first character that
// does not, and `bad_at` is that character's offset.
bool Decode(std::string_view in, std::string& out, std::size_t& bad_at) {
  bool any_unassigned = false;
  for (std::size_t pos = 0; pos < in.size() && !any_unassigned; pos += CharLength(in, pos))
    any_unassigned = IsUnassignedChar(in.substr(pos, CharLength(in, pos)));
  if (!any_unassigned && backend::Cp932ToUtf8(in, out)) return true;
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < in.size();) {
    std::string_view character = in.substr(pos, CharLength(in, pos));
    if (IsUnassignedChar(character) || !backend::Cp932ToUtf8(character, one)) {
      bad_at = pos;
      return false;
    }
    out += one;
    pos += character.size();
  }
  return true;
}

// True when `cp932` reads back as exactly `utf8`.
bool ReadsBackAs(std::string_view cp932, std::string_view utf8) {
  std::string back;
  std::size_t bad_at = 0;
  return Decode(cp932, back, bad_at) && back == utf8;
}

// Seven codes of the JIS rows have two Unicode forms: the standard's (U+301C WAVE DASH for
// 0x8160), which Linux input methods and file names use, and the one the code page reads
// back (U+FF5E). Both are that code here, on every system; the platform layer then refuses
// a name whose form two entries of a folder share.
struct JisForm {
  std::string_view utf8;
  std::string_view cp932;
};
constexpr JisForm kJisForms[] = {
    {"\xC2\xA2", "\x81\x91"},      // U+00A2 CENT SIGN
    {"\xC2\xA3", "\x81\x92"},      // U+00A3 POUND SIGN
    {"\xC2\xAC", "\x81\xCA"},      // U+00AC NOT SIGN
    {"\xE2\x80\x94", "\x81\x5C"},  // U+2014 EM DASH
    {"\xE2\x80\x96", "\x81\x61"},  // U+2016 DOUBLE VERTICAL LINE
    {"\xE2\x88\x92", "\x81\x7C"},  // U+2212 MINUS SIGN
    {"\xE3\x80\x9C", "\x81\x60"},  // U+301C WAVE DASH
};

// UTF-8 -> CP932, with the same failure contract as Decode. A character stands when it
// reads back as itself or is a JIS form above. Every other one-way row is refused: iconv
// turns U+00A5 into 0x5C, the path delimiter, and U+203E into "~", and such a look-alike
// would name another file.
bool Encode(std::string_view in, std::string& out, std::size_t& bad_at) {
  // ASCII is the same in both tables; most names are nothing else.
  bool ascii = std::all_of(in.begin(), in.end(), [](char c) { return (c & 0x80) == 0; });
  if (backend::Utf8ToCp932(in, out) && (ascii || ReadsBackAs(out, in))) return true;
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < in.size();) {
    std::string_view character = in.substr(pos, Utf8CharLength(in, pos));
    const JisForm* jis = std::find_if(std::begin(kJisForms), std::end(kJisForms),
                                      [&](const JisForm& form) { return form.utf8 == character; });
    if (jis != std::end(kJisForms)) {
      out += jis->cp932;
    } else if (backend::Utf8ToCp932(character, one) && ReadsBackAs(one, character)) {
      out += one;
    } else {
      bad_at = pos;
      return false;
    }
    pos += character.size();
  }
  return true;
}

}  // namespace

std::optional<std::string> ToUTF8(std::string_view cp932) {
  std::string out;
  std::size_t bad_at = 0;
  if (!Decode(cp932, out, bad_at)) return std::nullopt;
  return out;
}

std::optional<std::string> FromUTF8(std::string_view utf8) {
  std::string out;
  std::size_t bad_at = 0;
  if (!Encode(utf8, out, bad_at)) return std::nullopt;
  return out;
}

namespace {

// Converts `in`, putting `replacement` where a sequence cannot be converted and going on
// after it; `bad_length` tells how many input bytes that sequence spans.
std::string ConvertReplacing(bool (*convert)(std::string_view, std::string&, std::size_t&),
                             std::string_view in, char replacement,
                             std::size_t (*bad_length)(std::string_view, std::size_t),
                             bool* lossless) {
  if (lossless) *lossless = true;
  std::string result;
  while (!in.empty()) {
    std::string part;
    std::size_t bad_at = 0;
    bool whole = convert(in, part, bad_at);
    result += part;  // what converted before the bad sequence
    if (whole) break;
    result += replacement;
    if (lossless) *lossless = false;
    in.remove_prefix(bad_at + bad_length(in, bad_at));
  }
  return result;
}

std::size_t OneByte(std::string_view, std::size_t) { return 1; }

// One whole UTF-8 sequence, or one stray byte.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  if (static_cast<unsigned char>(text[pos]) >= 0xC0) {
    while (pos + length < text.size() &&
           (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
      ++length;
  }
  return length;
}

}  // namespace

std::string ToFileName(std::string_view cp932) {
  return ConvertReplacing(Decode, cp932, '_', OneByte, nullptr);
}

std::string FromFileName(std::string_view utf8, bool* lossless, char replacement) {
  return ConvertReplacing(Encode, utf8, replacement, Utf8SequenceLength, lossless);
}

std::string FileNameForm(std::string_view cp932) { return FromFileName(ToFileName(cp932)); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  };
  // Walk whole characters so a trail byte that happens to be a letter is never folded.
  for (std::size_t i = 0; i < a.size();) {
    std::size_t len = CharLength(a, i);
    if (len != CharLength(b, i)) return false;
    if (len == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) {
      return false;
    }
    i += len;
  }
  return true;
}

}  // namespace rukt::text

#include "platform/path.h"

#include <algorithm>

#include "text/cp932.h"

namespace rukt::platform {

namespace {

NativeChar FoldAscii(NativeChar c) {
  return c >= 'A' && c <= 'Z' ? static_cast<NativeChar>(c - 'A' + 'a') : c;
}

}  // namespace

Path Path::FromCp932(std::string_view cp932) { return FromUtf8(text::ToFileName(cp932)); }

Path Path::Join(const Path& name, char delimiter) const {
  NativeString joined = native_;
  if (!joined.empty() && !EndsWith(delimiter)) joined += static_cast<NativeChar>(delimiter);
  joined += name.native_;
  return Path(std::move(joined));
}

bool Path::EqualsIgnoreCase(const Path& other) const {
  return native_.size() == other.native_.size() &&
         std::equal(native_.begin(), native_.end(), other.native_.begin(),
                    [](NativeChar a, NativeChar b) { return FoldAscii(a) == FoldAscii(b); });
}

std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (pos + length > text.size()) return 1;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 1;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 1;
  return length;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = Utf8CharLength(text, pos);
    if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(pos, length));
    pos += length;
  }
  return out;
}

}  // namespace rukt::platform

#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

// Opening a converter looks up glibc's module tables each time, and the window converts
// every caption it measures or draws, so each thread keeps its converters open.
class Converters {
 public:
  ~Converters() {
    for (const Entry& entry : entries_) iconv_close(entry.cd);
  }
  iconv_t Get(const char* to, const char* from) {
    for (const Entry& entry : entries_) {
      if (std::strcmp(entry.to, to) == 0 && std::strcmp(entry.from, from) == 0) {
        iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return entry.cd;
      }
    }
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) entries_.push_back({to, from, cd});
    return cd;
  }

 private:
  struct Entry {
    const char* to;  // literals
    const char* from;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

// Converts one whole text. Returns false at the first sequence the target cannot hold.
// `bad_at` receives the input offset of that sequence.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             std::size_t& bad_at) {
  thread_local Converters converters;
  iconv_t cd = converters.Get(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    bad_at = 0;
    return false;
  }
  out.clear();
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char buffer[512];
  for (;;) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    std::size_t rc = iconv(cd, in_left ? &in_ptr : nullptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (rc != static_cast<std::size_t>(-1)) {
      if (in_left == 0) {
        // Flush any shift state; CP932 and UTF-8 have none, but keep iconv's contract.
        out_ptr = buffer;
        out_left = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
        out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        return true;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    bad_at = in.size() - in_left;
    return false;
  }
}

}  // namespace

std::optional<std::string> ToUTF8(std::string_view cp932) {
  std::string out;
  std::size_t bad_at = 0;
  if (!Convert("UTF-8", "CP932", cp932, out, bad_at)) return std::nullopt;
  return out;
}

std::optional<std::string> FromUTF8(std::string_view utf8) {
  std::string out;
  std::size_t bad_at = 0;
  if (!Convert("CP932", "UTF-8", utf8, out, bad_at)) return std::nullopt;
  return out;
}

namespace {

// Converts `in`, putting `replacement` where a sequence cannot be converted and going on
// after it; `bad_length` tells how many input bytes that sequence spans.
std::string ConvertReplacing(const char* to, const char* from, std::string_view in,
                             char replacement,
                             std::size_t (*bad_length)(std::string_view, std::size_t),
                             bool* lossless) {
  if (lossless) *lossless = true;
  std::string result;
  while (!in.empty()) {
    std::string part;
    std::size_t bad_at = 0;
    bool whole = Convert(to, from, in, part, bad_at);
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
  return ConvertReplacing("UTF-8", "CP932", cp932, '_', OneByte, nullptr);
}

std::string FromFileName(std::string_view utf8, bool* lossless, char replacement) {
  return ConvertReplacing("CP932", "UTF-8", utf8, replacement, Utf8SequenceLength, lossless);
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

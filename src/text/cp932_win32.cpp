// The code page functions: the only calls of MultiByteToWideChar and WideCharToMultiByte.
#include <windows.h>

#include <climits>

#include "text/cp932.h"
#include "text/cp932_backend.h"
#include "text/wide.h"

namespace rukt::text {
namespace {

constexpr UINT kCp932 = 932;

// `exact` refuses what has no character in `code_page`; otherwise it becomes U+FFFD.
bool ToWide(UINT code_page, std::string_view in, bool exact, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX) return false;
  const int in_size = static_cast<int>(in.size());
  const DWORD flags = exact ? MB_ERR_INVALID_CHARS : 0;
  int size = MultiByteToWideChar(code_page, flags, in.data(), in_size, nullptr, 0);
  if (size <= 0) return false;
  out.resize(static_cast<std::size_t>(size));
  return MultiByteToWideChar(code_page, flags, in.data(), in_size, out.data(), size) == size;
}

// `exact` refuses a character `code_page` cannot hold; otherwise, only for UTF-8, a lone
// surrogate becomes U+FFFD.
bool FromWide(UINT code_page, std::wstring_view in, bool exact, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX / 4) return false;
  const int in_size = static_cast<int>(in.size());
  // Best fit would put look-alikes in (U+00A5 becomes 0x5C, the path delimiter). Without it
  // a character the code page cannot hold becomes the default character and says so.
  // UTF-8 has no default character and refuses a lone surrogate instead.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = !exact ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  int size = WideCharToMultiByte(code_page, flags, in.data(), in_size, nullptr, 0, nullptr, used);
  if (size <= 0 || used_default) return false;
  out.resize(static_cast<std::size_t>(size));
  return WideCharToMultiByte(code_page, flags, in.data(), in_size, out.data(), size, nullptr,
                             used) == size &&
         !used_default;
}

bool Convert(UINT from, UINT to, std::string_view in, std::string& out) {
  std::wstring wide;
  return ToWide(from, in, true, wide) && FromWide(to, wide, true, out);
}

}  // namespace

namespace backend {

bool Cp932ToUtf8(std::string_view in, std::string& out) {
  return Convert(kCp932, CP_UTF8, in, out);
}

bool Utf8ToCp932(std::string_view in, std::string& out) {
  return Convert(CP_UTF8, kCp932, in, out);
}

}  // namespace backend

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring wide;
  ToWide(CP_UTF8, utf8, false, wide);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string utf8;
  FromWide(CP_UTF8, wide, false, utf8);
  return utf8;
}

std::optional<std::wstring> WideFromCp932(std::string_view cp932) {
  auto utf8 = ToUTF8(cp932);
  std::wstring wide;
  if (!utf8 || !ToWide(CP_UTF8, *utf8, false, wide)) return std::nullopt;
  return wide;
}

std::wstring WideForShowing(std::string_view cp932) {
  if (auto wide = WideFromCp932(cp932)) return *wide;
  std::wstring out;
  for (std::size_t pos = 0; pos < cp932.size();) {
    std::size_t length = CharLength(cp932, pos);
    auto one = ToUTF8(cp932.substr(pos, length));
    out += one                          ? WideFromUtf8(*one)
           : cp932[pos] == kNoCharacter ? std::wstring(L"?")
                                        : std::wstring(L"_");
    pos += length;
  }
  return out;
}

std::string Cp932FromWide(std::wstring_view wide, char replacement) {
  return FromFileName(Utf8FromWide(wide), nullptr, replacement);
}

std::optional<std::string> Cp932FromWideExact(std::wstring_view wide) {
  // An unpaired surrogate has no UTF-8 form; the conversion would make it U+FFFD.
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wchar_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return FromUTF8(Utf8FromWide(wide));
}

}  // namespace rukt::text

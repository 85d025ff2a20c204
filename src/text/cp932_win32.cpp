#include <windows.h>

#include <climits>

#include "text/cp932_backend.h"

namespace rukt::text::backend {
namespace {

constexpr UINT kCp932 = 932;

bool ToWide(UINT code_page, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX) return false;
  const int in_size = static_cast<int>(in.size());
  int size = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), in_size, nullptr, 0);
  if (size <= 0) return false;
  out.resize(static_cast<std::size_t>(size));
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), in_size, out.data(),
                             size) == size;
}

bool FromWide(UINT code_page, std::wstring_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  if (in.size() > INT_MAX) return false;
  const int in_size = static_cast<int>(in.size());
  // Best fit would put look-alikes in (U+00A5 becomes 0x5C, the path delimiter). Without it
  // a character the code page cannot hold becomes the default character and says so.
  // UTF-8 has no default character and refuses a lone surrogate instead.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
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
  return ToWide(from, in, wide) && FromWide(to, wide, out);
}

}  // namespace

bool Cp932ToUtf8(std::string_view in, std::string& out) {
  return Convert(kCp932, CP_UTF8, in, out);
}

bool Utf8ToCp932(std::string_view in, std::string& out) {
  return Convert(CP_UTF8, kCp932, in, out);
}

}  // namespace rukt::text::backend

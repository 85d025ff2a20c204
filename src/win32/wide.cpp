#include "win32/wide.h"

#include "text/wide.h"

namespace rukt::win32 {

std::wstring WideFromUtf8(std::string_view utf8) { return text::WideFromUtf8(utf8); }

std::wstring Wide(std::string_view cp932) { return text::WideForShowing(cp932); }

std::optional<std::wstring> WideName(std::string_view cp932) { return text::WideFromCp932(cp932); }

std::string Utf8(std::wstring_view wide) { return text::Utf8FromWide(wide); }

std::optional<std::string> FromWide(std::wstring_view wide) {
  return text::Cp932FromWideExact(wide);
}

}  // namespace rukt::win32

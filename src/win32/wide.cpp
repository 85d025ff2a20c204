#include "win32/wide.h"

#include <windows.h>

#include "text/cp932.h"

namespace rukt::win32 {


std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::wstring Wide(std::string_view cp932) {
  if (auto wide = WideName(cp932)) return *wide;
  // Character by character, so one bad byte spoils only itself.
  std::wstring out;
  for (std::size_t pos = 0; pos < cp932.size();) {
    std::size_t length = text::CharLength(cp932, pos);
    auto one = text::ToUTF8(cp932.substr(pos, length));
    out += one                                ? WideFromUtf8(*one)
           : cp932[pos] == text::kNoCharacter ? std::wstring(L"?")
                                              : std::wstring(L"_");
    pos += length;
  }
  return out;
}

std::optional<std::wstring> WideName(std::string_view cp932) {
  if (auto utf8 = text::ToUTF8(cp932)) return WideFromUtf8(*utf8);
  return std::nullopt;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::optional<std::string> FromWide(std::wstring_view text) {
  // An unpaired surrogate has no UTF-8 form; WideCharToMultiByte would make it U+FFFD.
  for (std::size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return text::FromUTF8(Utf8(text));
}

}  // namespace rukt::win32

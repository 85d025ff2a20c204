#pragma once
// CP932 texts at the edge of the wide API: every text a control shows goes through here,
// converted by text/wide.h.

#include <optional>
#include <string>
#include <string_view>

namespace rukt::win32 {

// CP932 -> UTF-16 for the controls; bytes that cannot be converted are shown as "_", and
// text::kNoCharacter (what CP932 could not hold of a name) as "?", as the Linux window shows.
std::wstring Wide(std::string_view cp932);
// CP932 -> UTF-16 for a file name; nullopt when a byte has no character, which names no file.
std::optional<std::wstring> WideName(std::string_view cp932);
// UTF-16 from a control -> CP932; nullopt when CP932 cannot hold a character of it.
std::optional<std::string> FromWide(std::wstring_view text);
// UTF-16 -> UTF-8, for the event log.
std::string Utf8(std::wstring_view text);
// UTF-8 -> UTF-16, for the help file's text.
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace rukt::win32

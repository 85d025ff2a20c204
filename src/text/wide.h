#pragma once
// Texts at the wide API of Windows (UTF-16 in wchar_t), converted for every Windows file of
// both programs here, by the rules of cp932.h. Built on Windows only.

#include <optional>
#include <string>
#include <string_view>

namespace rukt::text {

// UTF-8 <-> UTF-16. Nothing is refused: what is no UTF-8, and a lone surrogate (NTFS allows
// one in a name), become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// CP932 -> UTF-16 for a name; nullopt where ToUTF8 refuses (a byte with no character, a lead
// byte cut off), since such a name names no file.
std::optional<std::wstring> WideFromCp932(std::string_view cp932);
// CP932 -> UTF-16 for showing. A byte that cannot be converted spoils only its character,
// shown as "_"; kNoCharacter (what CP932 could not hold of a name) shows as "?", as on Linux.
std::wstring WideForShowing(std::string_view cp932);

// UTF-16 -> CP932 for a name the system gave: what CP932 cannot hold, a lone surrogate
// included, becomes `replacement`.
std::string Cp932FromWide(std::wstring_view wide, char replacement = '?');
// UTF-16 -> CP932 for typed text; nullopt when CP932 cannot hold a character of it, or for a
// lone surrogate.
std::optional<std::string> Cp932FromWideExact(std::wstring_view wide);

}  // namespace rukt::text

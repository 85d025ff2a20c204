#pragma once
// Shift-JIS (code page 932) text as the program keeps it: raw bytes in std::string.
// Every other module goes through these helpers; none converts encodings itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rukt::text {

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC). Half-width katakana
// (0xA1-0xDF) are single bytes.
bool IsLeadByte(unsigned char byte);

// Second byte of a double-byte character (0x40-0x7E, 0x80-0xFC). "/" is never one.
bool IsTrailByte(unsigned char byte);

// Length in bytes of the character that starts at `pos`: 2 for a lead byte followed by a
// trail byte, otherwise 1 (a lead byte cut off at the end counts as one byte).
std::size_t CharLength(std::string_view text, std::size_t pos);

// The last whole character (one or two bytes); empty for an empty text.
std::string_view LastChar(std::string_view text);

// True when the last whole character is the single byte `c`; the trail byte of a
// double-byte character (for example 0x5C in "ソ") never counts.
bool LastCharIs(std::string_view text, char c);

// The first `n` bytes; the cut may split a double-byte character, as the record requires.
std::string CutBytes(std::string_view text, std::size_t n);

// Conversions at the edge. nullopt means the text holds something the other side
// cannot represent, or only as another character (U+00A5 is not 0x5C); callers report
// it, nothing is dropped silently. Both systems convert alike.
std::optional<std::string> ToUTF8(std::string_view cp932);
std::optional<std::string> FromUTF8(std::string_view utf8);

// CP932 name -> UTF-8 file name. Bytes that cannot be converted (a lead byte cut from its
// trail byte, an unassigned byte) become "_". The generator uses the same rule, so a
// page name cut in the middle of a character names the same file in both programs.
std::string ToFileName(std::string_view cp932);

// A CP932 name in the form of the file it names: FromFileName(ToFileName(name)). A lead byte
// cut from its trail byte is "_" here as it is on disk, so a page name cut in the middle of a
// character is the name of the file the generator writes.
std::string FileNameForm(std::string_view cp932);

// UTF-8 file name -> CP932 for display and comparison. Characters CP932 cannot hold
// become `replacement` and `lossless` (when given) is set to false.
std::string FromFileName(std::string_view utf8, bool* lossless = nullptr, char replacement = '?');

// A byte that is no CP932 character: a name holding it names no file.
inline constexpr char kNoCharacter = '\xFF';

// ASCII-only case-insensitive comparison, as file names compare on the old platform.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace rukt::text

#pragma once
// Pure pieces of the transfer between the settings record and the window: how a stored
// text becomes a spinner's number, and the file types behind RadioGroup3's items.

#include <cstdint>
#include <string_view>

namespace rukt::ui {

// The numeric value of a text as the old runtime read it: leading blanks, then "-", "+"
// or "$" (hexadecimal), then digits. When anything follows the digits, the value is the
// number read so far without its sign; no digit at all gives 0. Never fails.
std::int32_t NumericValue(std::string_view text);

// A spinner keeps a signed 16-bit position: only the low 16 bits of a value reach it.
std::int16_t LowWord(std::int32_t value);

// RadioGroup3's items: the code RadioGroup3Click puts into Edit2, and Label9's hint.
struct FileType {
  const char* code;
  const char* hint;
};
inline constexpr int kOtherFileType = 3;  // "その他": a code of the user's own
const FileType& FileTypeOf(int item);

// The item a stored code selects: exact bytes, letter case included ("all" is other).
int FileTypeItem(std::string_view code);

}  // namespace rukt::ui

#include "protocol/pages.h"

#include <array>
#include <cstdio>

#include "text/cp932.h"

namespace rukt::protocol {

std::string StarPageName(std::string_view name) {
  return std::string(name) + std::string(kPageExtension);
}

std::string SplitPrefix(std::string_view cp932_name) {
  return text::ToFileName(text::CutBytes(cp932_name, 4));
}

bool IsReservedName(std::string_view file_name) {
  // What comes before the first dot, without the blanks the system drops at its end.
  std::string_view base = file_name.substr(0, file_name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (text::EqualsIgnoreCase(base, device)) return true;
  }
  if (base.size() < 4) return false;
  std::string_view port = base.substr(0, 3);
  if (!text::EqualsIgnoreCase(port, "COM") && !text::EqualsIgnoreCase(port, "LPT")) return false;
  std::string_view number = base.substr(3);
  // "1" to "9", or the superscripts "¹", "²", "³" in UTF-8.
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::string NumberedPageName(std::string_view prefix, std::size_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03zu", number);
  return std::string(prefix) + digits + std::string(kPageExtension);
}

}  // namespace rukt::protocol

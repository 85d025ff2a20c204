#include "protocol/pages.h"

#include <cstdio>

#include "text/cp932.h"

namespace rukt::protocol {

std::string StarPageName(std::string_view name) {
  return std::string(name) + std::string(kPageExtension);
}

std::string SplitPrefix(std::string_view cp932_name) {
  return text::ToFileName(text::CutBytes(cp932_name, 4));
}

std::string NumberedPageName(std::string_view prefix, std::size_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03zu", number);
  return std::string(prefix) + digits + std::string(kPageExtension);
}

}  // namespace rukt::protocol

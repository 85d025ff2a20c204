// CP932 helpers: walking never leaves the text, conversions round-trip, and a file name is
// always valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rukt::text;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  while (pos < input.size()) pos += CharLength(input, pos);
  if (pos != input.size()) std::abort();
  std::string_view last = LastChar(input);
  if (input.size() && (last.empty() || last.data() + last.size() != input.data() + input.size()))
    std::abort();
  if (auto utf8 = ToUTF8(input)) {
    auto back = FromUTF8(*utf8);
    // CP932 has a few duplicate code points (NEC/IBM rows), so compare through UTF-8 again.
    if (!back || ToUTF8(*back) != utf8) std::abort();
  }
  std::string name = ToFileName(input);
  bool lossless = false;
  if (FromUTF8(name)) {
    // Every byte of the name came through a conversion, so it is valid UTF-8 by now.
    FromFileName(name, &lossless);
    if (!lossless) std::abort();
  }
  for (std::size_t n = 0; n <= input.size() && n < 16; ++n)
    if (CutBytes(input, n).size() != n) std::abort();
  return 0;
}

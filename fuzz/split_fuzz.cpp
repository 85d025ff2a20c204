// The Windows argument splitter: no word holds a blank outside quotes' reach, no quote
// survives, and splitting the words joined again with quotes gives the same words.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using rukt::platform::SplitCommandLine;
  std::string input(reinterpret_cast<const char*>(data), size);
  auto words = SplitCommandLine(input);
  std::string joined;
  for (const auto& word : words) {
    if (word.find('"') != std::string::npos) std::abort();
    joined += "\"" + word + "\" ";
  }
  if (SplitCommandLine(joined) != words) std::abort();
  return 0;
}

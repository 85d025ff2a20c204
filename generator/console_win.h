#pragma once
// The generator's text in a Windows console: the console takes UTF-16, and bytes written to
// it are read in the console's code page, which garbles Japanese.

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace rukt::generator {

// A stream buffer that hands whole characters of the UTF-8 written to it, as UTF-16, to
// `write`; a character cut between two writes waits for its end.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(std::function<void(std::wstring_view)> write) : write_(std::move(write)) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int_type overflow(int_type c) override;

 private:
  std::function<void(std::wstring_view)> write_;
  std::string pending_;
};

// The buffer for a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) when it is a console
// (WriteConsoleW); null when it is not, so that the stream writes UTF-8 bytes as it is.
std::streambuf* ConsoleBufferFor(unsigned long standard_handle);

}  // namespace rukt::generator

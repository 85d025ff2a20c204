#pragma once
// The runtime's input/output error: a code and the message chosen by it. Raised by file
// operations and folder changes; caught only by window creation and the handler dispatch.

#include <stdexcept>
#include <string>

namespace rukt::settings {

inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFullRecord = 101;
inline constexpr int kNotANumber = 106;

// The message for `code` (CP932), without the period of the error box.
std::string MessageForCode(int code);

class IOError : public std::runtime_error {
 public:
  explicit IOError(int code);
  int Code() const { return code_; }
  // CP932 message text (what() holds the same bytes).
  std::string Message() const { return what(); }

 private:
  int code_;
};

// The error box's text: the message, with "." appended when its last whole character
// compares greater than "." as unsigned bytes.
std::string ErrorBoxText(const std::string& message);

}  // namespace rukt::settings

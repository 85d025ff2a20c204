#pragma once
// Why a call to the system failed, in the generator's own words: one set of causes that
// errno and the Windows error codes both map to, said in Japanese on the channel. The
// terminal keeps the system's own text.

#include <string>
#include <string_view>
#include <system_error>

namespace rukt::generator {

enum class SystemCause {
  kPermission,
  kReadOnly,
  kNoSpace,
  kNotFound,
  kIsFolder,
  kNotFolder,
  kNameTooLong,
  kBadName,
  kReservedName,  // a name Windows keeps for a device; no call fails with it everywhere
  kExists,
  kInUse,
  kTooManyOpen,
  kNoMemory,
  kDeviceError,
  kNotSupported,
  kOther,
};

// An errno value, as every system's C runtime has them.
SystemCause CauseOfErrno(int err);
// What the system's own calls report: errno on POSIX, GetLastError() on Windows.
SystemCause CauseOfSystemCode(int code);
SystemCause CauseOf(const std::error_code& ec);

// A failed call, for both outputs.
struct SystemError {
  std::string text;  // one English line naming the path, with the system's text
  std::string path;  // UTF-8
  SystemCause cause = SystemCause::kOther;
  int code = 0;  // errno, or GetLastError() on Windows
};

// The cause in Japanese; kOther with its code.
std::string CauseText(SystemCause cause, int code);
// "WHAT: PATH（CAUSE）" for the channel.
std::string JapaneseMessage(std::string_view what, const SystemError& error);

}  // namespace rukt::generator

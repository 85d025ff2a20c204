#pragma once
// How a watched program finds its channel and its cancel request: variables of the
// environment it is started with, so that its parameter line stays as it is.

namespace rukt::platform {

// POSIX: the number of the inherited descriptor to write to. Windows: the name of the named
// pipe to open for writing.
inline constexpr const char* kChannelVariable = "RUKT_CHANNEL";
// Windows only: the name of a manual-reset event that is set when the program should stop.
// On POSIX the request is SIGTERM.
inline constexpr const char* kCancelVariable = "RUKT_CANCEL";

}  // namespace rukt::platform

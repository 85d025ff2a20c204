#pragma once
// What the Windows platform's files of each concern share.

namespace rukt::platform {

// GetLastError as a code; a failure always has one.
int LastError();

}  // namespace rukt::platform

#pragma once
// What the Windows platform's files of each concern share.

#include "text/wide.h"

namespace rukt::platform {

using text::Cp932FromWide;
using text::WideFromCp932;

// GetLastError as a code; a failure always has one.
int LastError();

}  // namespace rukt::platform

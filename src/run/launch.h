#pragma once
// LaunchFile: the shell launch used by the run and by the folder list. The result is
// returned and never shown.

#include <string>

#include "platform/platform.h"

namespace rukt::run {

int LaunchFile(platform::Platform& platform, const std::string& file, const std::string& parameters,
               const std::string& folder, platform::ShowMode show);

}  // namespace rukt::run

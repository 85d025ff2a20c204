#pragma once
// LaunchFile: the shell launch used by the run and by the folder list. The result is
// returned and never shown.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace rukt::run {

int LaunchFile(platform::Platform& platform, const platform::Path& file,
               const platform::Path& parameters, const platform::Path& folder,
               platform::ShowMode show);

// The generator's launch: hidden, with a channel, its CP932 parameter line passed in the
// system's form; `*process` is empty when nothing that can be watched was started.
int LaunchWatched(platform::Platform& platform, const platform::Path& file,
                  const std::string& parameters, const platform::Path& folder,
                  std::unique_ptr<platform::Process>* process);

}  // namespace rukt::run

#include "platform/windows_platform.h"
#include "support/system_platform.h"

namespace rukt::testing {

std::unique_ptr<platform::Platform> SystemPlatform() {
  return std::make_unique<platform::WindowsPlatform>(std::vector<std::string>{});
}

}  // namespace rukt::testing

#include "support/system_platform.h"

#include <string>
#include <vector>

#include "platform/system_platform.h"

namespace rukt::testing {

// No arguments, not even the test program's own.
std::unique_ptr<platform::Platform> SystemPlatform() {
  return std::make_unique<platform::SystemPlatform>(std::vector<platform::Path>{});
}

}  // namespace rukt::testing

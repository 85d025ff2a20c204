#pragma once
// The platform of the system the tests run on, for checks that hold on every system.

#include <memory>

#include "platform/platform.h"

namespace rukt::testing {

std::unique_ptr<platform::Platform> SystemPlatform();

}  // namespace rukt::testing

#pragma once
// The variables the platform starts a watched program with are the protocol's.

#include "protocol/channel.h"

namespace rukt::platform {

using protocol::kCancelVariable;
using protocol::kChannelVariable;
using protocol::kParameterTextVariable;

}  // namespace rukt::platform

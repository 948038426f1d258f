#pragma once
// The camera layer speaks of the protocol's datagrams and login keys by their short names.

#include "protocol/Auth.h"
#include "protocol/Wire.h"

namespace lumen::camera {
namespace wire = protocol::wire;
namespace auth = protocol::auth;
} // namespace lumen::camera

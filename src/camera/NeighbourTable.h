#pragma once
// What the kernel's neighbour table knows of an IPv4 address: whether some host on a link has
// answered for it (ARP), which a host does even when its firewall drops every connection attempt
// and it ignores the address probe. Read from this thread's network namespace.

#include <cstdint>

namespace lumen::camera {

// True when the table holds a link-layer address for `address` (a complete entry); false when it
// holds none, holds an unanswered one, or cannot be read (a system without such a table).
bool neighbourAnswered(uint32_t address);

} // namespace lumen::camera

#pragma once
// AddressInUse's question (docs/protocol.md, "Address probes"): does any device hold this address?
// An address probe to the segment; on a real LAN also, at the same time, a TCP connection to the
// address, whose success or refusal proves a host is there, and whose failure (the kernel found no
// host to answer its link-layer question) proves nobody is. Blocks for at least the settings'
// addressCheckMs and at most addressCheckLongestMs on a LAN, a request's retries over a simulated
// segment.

#include "camera/AddressUse.h"
#include "camera/RequestChannel.h"

namespace lumen::camera {

// `tcpPort` outside 1-65535: no TCP connection is tried.
AddressUse addressUse(RequestChannel& channel, const ClientSettings& settings, uint32_t address,
                      int32_t tcpPort);

} // namespace lumen::camera

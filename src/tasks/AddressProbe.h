#pragma once
// Whether some device already answers at an address a camera is about to be given: the network
// address page, the address-repair dialog and the batch assignment ask it the same way, on a
// camera-access instance they own. Blocks for as long as the probe takes (CameraAccess::AddressInUse); leaves
// the instance addressed at `address`.

#include "camera/AddressUse.h"
#include "camera/CameraAccess.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace lumen::tasks {

camera::AddressUse addressUse(camera::CameraAccess& camera, const QString& address);
// Why a new address typed in a window is refused after the check ("" when it is free).
QString addressRefusal(camera::AddressUse use, const QString& typed);

// Probes many addresses side by side, on up to `threads` worker threads with a camera-access
// instance of its own each (from `cameras`), and blocks until all have answered: whether each is in
// use (or not known to be free), in their order. Throws what a probe threw (no socket, say), once every
// worker has ended. With `throughRouters`, each address is also asked by unicast Discover (one search of them
// all, CameraAccess::SearchRanges): a camera behind a router answers that, while the segment's address probe
// never reaches it.
std::vector<bool> addressesInUse(const camera::CameraAccessFactory& cameras,
                                 const std::vector<uint32_t>& addresses, int threads,
                                 bool throughRouters = false);

} // namespace lumen::tasks

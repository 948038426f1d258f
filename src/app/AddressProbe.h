#pragma once
// Whether some device already answers at an address a camera is about to be given: the network
// address page and the address-repair dialog ask it the same way, on a camera-access instance they
// own. Blocks for as long as the probe takes (CameraAccess::AddressInUse); leaves the instance
// addressed at `address`.

#include "camera/CameraAccess.h"

#include <QString>

namespace lumen::app {

bool addressInUse(camera::CameraAccess& camera, const QString& address);

} // namespace lumen::app

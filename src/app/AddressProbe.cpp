/*
 * Clears both state flags, aims the instance at address on WebPort, and counts an AddressInUse
 * result of -1 as in use.
 */
#include "app/AddressProbe.h"

#include "camera/CameraItems.h"

namespace lumen::app {

bool addressInUse(camera::CameraAccess& camera, const QString& address) {
    camera.StateFlagB(0);
    camera.StateFlagA(0);
    camera.RemotePort(camera::items::WebPort);
    camera.RemoteIP(address);
    return camera.AddressInUse() == -1;
}

} // namespace lumen::app

#include "tasks/AddressProbe.h"

#include "camera/Addresses.h"
#include "camera/CameraItems.h"
#include "tasks/Workers.h"

namespace lumen::tasks {

bool addressInUse(camera::CameraAccess& camera, const QString& address) {
    camera.StateFlagB(0);
    camera.StateFlagA(0);
    camera.RemotePort(camera::items::WebPort);
    camera.RemoteIP(address);
    return camera.AddressInUse() == -1;
}

std::vector<bool> addressesInUse(const camera::CameraAccessFactory& cameras,
                                 const std::vector<uint32_t>& addresses, int threads) {
    // std::vector<bool> packs its elements: each worker writes a char of its own instead.
    std::vector<char> used(addresses.size(), 1);
    forEachOnWorkers(addresses.size(), threads, cameras, [&](camera::CameraAccess& probe, std::size_t i) {
        used[i] = addressInUse(probe, camera::dottedIPv4(addresses[i])) ? 1 : 0;
    });
    return std::vector<bool>(used.begin(), used.end());
}

} // namespace lumen::tasks

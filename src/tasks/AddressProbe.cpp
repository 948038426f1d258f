#include "tasks/AddressProbe.h"

#include "camera/Addresses.h"
#include "camera/CameraItems.h"
#include "tasks/Workers.h"

#include <memory>
#include <set>

namespace lumen::tasks {

bool addressInUse(camera::CameraAccess& camera, const QString& address) {
    camera.StateFlagB(0);
    camera.StateFlagA(0);
    camera.RemotePort(camera::items::WebPort);
    camera.RemoteIP(address);
    return camera.AddressInUse() == -1;
}

namespace {

// Which of the addresses a device answers a unicast Discover at.
std::vector<char> answeringAt(const camera::CameraAccessFactory& cameras,
                              const std::vector<uint32_t>& addresses) {
    std::vector<camera::AddressRange> ranges;
    for (uint32_t address : addresses)
        ranges.push_back({address, address, camera::dottedIPv4(address)});
    const std::unique_ptr<camera::CameraAccess> discovery = cameras();
    discovery->SearchRanges(ranges, {});
    std::set<uint32_t> answered;
    for (const camera::FoundDevice& device : discovery->Devices())
        if (const auto ip = camera::parseIPv4(device.ip))
            answered.insert(*ip);
    std::vector<char> used;
    for (uint32_t address : addresses)
        used.push_back(answered.count(address) ? 1 : 0);
    return used;
}

} // namespace

std::vector<bool> addressesInUse(const camera::CameraAccessFactory& cameras,
                                 const std::vector<uint32_t>& addresses, int threads, bool throughRouters) {
    // std::vector<bool> packs its elements: each worker writes a char of its own instead.
    std::vector<char> used(addresses.size(), 1);
    forEachOnWorkers(addresses.size(), threads, cameras, [&](camera::CameraAccess& probe, std::size_t i) {
        used[i] = addressInUse(probe, camera::dottedIPv4(addresses[i])) ? 1 : 0;
    });
    if (throughRouters) {
        const std::vector<char> answered = answeringAt(cameras, addresses);
        for (std::size_t i = 0; i < used.size(); ++i)
            used[i] = used[i] || answered[i];
    }
    return std::vector<bool>(used.begin(), used.end());
}

} // namespace lumen::tasks

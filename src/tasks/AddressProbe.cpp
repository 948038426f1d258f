/*
 * Asks the network whether addresses are taken, with one camera-access instance per probe.
 * addressUse points an instance at an address and maps its answer to an AddressUse. addressesInUse
 * runs that for many addresses on workers. When asked, it also merges in one unicast Discover
 * search over all of them, then packs the answers into bools.
 */
#include "tasks/AddressProbe.h"

#include "camera/Addresses.h"
#include "camera/CameraItems.h"
#include "tasks/AddressRules.h"
#include "tasks/Workers.h"

#include <memory>
#include <set>

namespace lumen::tasks {

camera::AddressUse addressUse(camera::CameraAccess& camera, const QString& address) {
    camera.StateFlagB(0);
    camera.StateFlagA(0);
    // Port and address are set before AddressInUse is asked, and the instance keeps them
    // afterwards.
    camera.RemotePort(camera::items::WebPort);
    camera.RemoteIP(address);
    // Only -1 and 0 are definite answers; any other value maps to NotKnown.
    switch (camera.AddressInUse()) {
    case -1:
        return camera::AddressUse::InUse;
    case 0:
        return camera::AddressUse::Free;
    default:
        return camera::AddressUse::NotKnown;
    }
}

QString addressRefusal(camera::AddressUse use, const QString& typed) {
    switch (use) {
    case camera::AddressUse::InUse:
        return ipConflictText(typed);
    case camera::AddressUse::NotKnown:
        return QStringLiteral("Nothing answered at %1, but this computer could not make sure that no "
                              "device uses it. Check the network connection and try again, or "
                              "choose another address.")
            .arg(typed);
    case camera::AddressUse::Free:
        break;
    }
    // Free, and any value the switch does not list, give an empty string.
    return {};
}

namespace {

// Which of the addresses a device answers a unicast Discover at.
std::vector<char> answeringAt(const camera::CameraAccessFactory& cameras,
                              const std::vector<uint32_t>& addresses) {
    std::vector<camera::AddressRange> ranges;
    // Each address is its own one-address range, so a single search covers them all.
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
    // Each worker writes only slot i, so no two share an element. Slots start at 1, so a slot left
    // unwritten counts as in use.
    forEachOnWorkers(addresses.size(), threads, cameras, [&](camera::CameraAccess& probe, std::size_t i) {
        // An address not known to be free is not handed out.
        used[i] = addressUse(probe, camera::dottedIPv4(addresses[i])) != camera::AddressUse::Free ? 1 : 0;
    });
    if (throughRouters) {
        const std::vector<char> answered = answeringAt(cameras, addresses);
        for (std::size_t i = 0; i < used.size(); ++i)
            used[i] = used[i] || answered[i];
    }
    return std::vector<bool>(used.begin(), used.end());
}

} // namespace lumen::tasks

#pragma once
// How each camera is reached: out of the LAN interface it answered a search on (later requests to it
// leave by that interface only), or, for a camera found only by a search of address ranges, by
// unicast to its address through the system's routes. Shared by every client one factory makes (a
// camera found by the main window's search is then reached directly by the wizard's pages). Every
// member is thread-safe.

#include "camera/ProtocolNames.h"

#include <map>
#include <mutex>

namespace lumen::camera {

class CameraRoutes {
public:
    // interfaceFor's answer for a camera reached at its address, through routers.
    static constexpr int Routed = -1;

    // A camera with this MAC (and, when known, this address) answered on this interface.
    void learn(const wire::Mac& mac, uint32_t ip, int interfaceIndex) {
        if (interfaceIndex <= 0)
            return;
        std::lock_guard lock(mutex_);
        byMac_[mac] = interfaceIndex;
        if (ip != 0)
            byIp_[ip] = interfaceIndex;
    }

    // A camera with this MAC answered a unicast probe at this address. A camera already seen on one
    // of the interfaces stays reached there: that also carries requests by MAC alone.
    void learnRouted(const wire::Mac& mac, uint32_t ip) {
        std::lock_guard lock(mutex_);
        byMac_.try_emplace(mac, Routed);
        if (ip != 0)
            byIp_.try_emplace(ip, Routed);
    }

    // The interface for a request to this MAC or address; Routed for a camera reached at its
    // address; 0 when neither is known.
    int interfaceFor(const wire::Mac& mac, uint32_t ip) const {
        std::lock_guard lock(mutex_);
        if (auto m = byMac_.find(mac); m != byMac_.end())
            return m->second;
        if (auto a = byIp_.find(ip); ip != 0 && a != byIp_.end())
            return a->second;
        return 0;
    }

private:
    mutable std::mutex mutex_;
    std::map<wire::Mac, int> byMac_;
    std::map<uint32_t, int> byIp_;
};

} // namespace lumen::camera

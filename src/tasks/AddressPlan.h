#pragma once
// Which address each camera of a batch gets, decided before any camera is touched.
//
//   const auto first = firstInvalidField(rules, typed);  // the address page's rules, in its order
//   const AddressPlan plan = planAddresses({from, mask, cameras, held}, probeInParallel);
//   if (plan.ranOut) ... // say so; nothing has been sent to any camera
//
// The cameras are numbered in list order; camera i gets plan.addresses[i]. Counting goes up from the
// first address, past every address in `held` (what the listed cameras hold, the gateway) and every
// address the probe reports in use, and stops at the end of the first address's subnet (its
// broadcast address is never given). Pure apart from the probe it is handed; any thread.

#include "tasks/AddressRules.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace lumen::tasks {

// What the user typed for a batch: the IP address as typed, the others without surrounding spaces
// (an empty gateway or DNS server stands for "0.0.0.0").
struct BatchAddressFields {
    QString first, mask, gateway, dns1, dns2;
};

enum class AddressField { None, First, Mask, Gateway, DNS1, DNS2 };

// The first field that breaks the address page's rules, in the order that page checks them: the
// first address (a host address), the mask, the first address within its subnet (not its network
// or broadcast address), the gateway (an address, and none or a host of that subnet), then DNS 1
// and DNS 2 (addresses). AddressField::None when all pass.
AddressField firstInvalidField(const AddressRules& rules, const BatchAddressFields& fields);

struct PlanRequest {
    uint32_t first = 0;
    uint32_t mask = 0;
    std::size_t cameras = 0;
    std::set<uint32_t> held;
};

// Asked about a run of candidate addresses at once (so it can probe them side by side); answers,
// for each in the same order, whether some device already uses it.
using InUseProbe = std::function<std::vector<bool>(const std::vector<uint32_t>& candidates)>;

struct AddressPlan {
    std::vector<uint32_t> addresses; // one per camera, when !ranOut
    std::vector<uint32_t> inUse;     // candidates skipped because the probe found a device there
    bool ranOut = false;             // the subnet has fewer free addresses than there are cameras
};

AddressPlan planAddresses(const PlanRequest& request, const InUseProbe& inUse);

} // namespace lumen::tasks

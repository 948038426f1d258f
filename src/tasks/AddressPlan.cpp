/*
 * Checks a batch's typed fields in a fixed order, and counts free addresses upward for its
 * cameras. planAddresses gathers candidates in rounds and hands each round to the probe. It
 * repeats for the cameras the probe left without an address, until every camera has one or the
 * subnet ends.
 */
#include "tasks/AddressPlan.h"

namespace lumen::tasks {

AddressField firstInvalidField(const AddressRules& rules, const BatchAddressFields& f) {
    if (!rules.isHostAddress(f.first))
        return AddressField::First;
    if (!rules.isSubnetMask(f.mask))
        return AddressField::Mask;
    if (rules.isNetworkOrBroadcast(f.first, f.mask))
        return AddressField::First;
    const QString gateway = AddressRules::orNoAddress(f.gateway);
    if (!rules.isAddress(gateway) || !rules.isGatewayFor(gateway, f.first, f.mask))
        return AddressField::Gateway;
    if (!rules.isAddress(AddressRules::orNoAddress(f.dns1)))
        return AddressField::DNS1;
    if (!rules.isAddress(AddressRules::orNoAddress(f.dns2)))
        return AddressField::DNS2;
    return AddressField::None;
}

AddressPlan planAddresses(const PlanRequest& request, const InUseProbe& inUse) {
    AddressPlan plan;
    const uint32_t broadcast = (request.first & request.mask) | ~request.mask;
    // 64-bit, so that counting past 255.255.255.254 cannot wrap around.
    uint64_t next = request.first;
    // With 3 cameras from .10 and .12 in use, .10, .12 and .13 are asked. .12 goes to inUse, and
    // the next round asks about .14 alone.
    while (plan.addresses.size() < request.cameras) {
        // As many candidates as addresses still wanted; the probe asks about them together.
        std::vector<uint32_t> candidates;
        const std::size_t wanted = request.cameras - plan.addresses.size();
        for (; next < broadcast && candidates.size() < wanted; ++next)
            if (!request.held.count(static_cast<uint32_t>(next)))
                candidates.push_back(static_cast<uint32_t>(next));
        if (candidates.empty()) {
            // The addresses already found are dropped so that no partial plan is handed out; inUse
            // keeps what was skipped.
            plan.ranOut = true;
            plan.addresses.clear();
            return plan;
        }
        // Without a probe, every candidate counts as free.
        const std::vector<bool> used = inUse ? inUse(candidates) : std::vector<bool>(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i >= used.size() || used[i]) // an address the probe left unanswered counts as used
                plan.inUse.push_back(candidates[i]);
            else
                plan.addresses.push_back(candidates[i]);
        }
    }
    return plan;
}

} // namespace lumen::tasks

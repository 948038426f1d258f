/*
 * Runs an assignment as plan, then write. planRequest collects the addresses to skip, and
 * planAddresses is given a probe that checks candidates on worker threads. Only a plan that did
 * not run out leads to assignAddresses, which gets the dotted addresses in camera order.
 */
#include "tasks/AssignRun.h"

#include "camera/Addresses.h"
#include "tasks/AddressProbe.h"

#include <algorithm>

namespace lumen::tasks {

namespace {

// Address probes run side by side: each one that finds nothing waits out its time-outs.
constexpr int ProbeThreads = 16;

PlanRequest planRequest(const AssignRequest& request) {
    PlanRequest plan{request.first, request.mask, request.cameras.size(), {}};
    for (const QString& ip : request.held)
        if (const auto held = camera::parseIPv4(ip))
            plan.held.insert(*held);
    // The gateways the cameras will have, given or kept, are never given to a camera.
    std::vector<QString> gateways;
    // A gateway given in the settings replaces every camera's own, so only that one is kept out.
    // Without it, each camera's current gateway is kept out.
    if (request.settings.gateway)
        gateways.push_back(*request.settings.gateway);
    else
        for (const BatchCamera& c : request.cameras)
            gateways.push_back(c.gateway);
    for (const QString& text : gateways)
        if (const auto gateway = camera::parseIPv4(text); gateway && *gateway != 0)
            plan.held.insert(*gateway);
    return plan;
}

} // namespace

bool asksThroughRouters(const std::vector<BatchCamera>& cameras) {
    return std::any_of(cameras.begin(), cameras.end(), [](const BatchCamera& c) { return c.foundByRange; });
}

AssignOutcome runAssignment(const camera::CameraAccessFactory& cameras, const AssignRequest& request,
                            BatchControl& control, const AssignReport& report) {
    AssignOutcome outcome;
    const bool throughRouters = asksThroughRouters(request.cameras);
    // planAddresses may call this once per round of candidates. Each call uses the same thread
    // count and router choice.
    outcome.plan = planAddresses(planRequest(request), [&](const std::vector<uint32_t>& candidates) {
        return addressesInUse(cameras, candidates, ProbeThreads, throughRouters);
    });
    // This is reported before the ran-out check, so the caller also hears of a plan that ran out.
    if (report.planned)
        report.planned(outcome.plan);
    if (outcome.plan.ranOut)
        return outcome;
    std::vector<QString> addresses;
    for (uint32_t address : outcome.plan.addresses)
        addresses.push_back(camera::dottedIPv4(address));
    outcome.results =
        assignAddresses(cameras, request.cameras, addresses, request.settings, control, report.batch);
    return outcome;
}

} // namespace lumen::tasks

#pragma once
// One assignment of addresses to many cameras, written once for the window and the command line:
// every address is planned before any camera is touched (AddressPlan.h), then the cameras are
// written, restarted and waited for at their new addresses (BatchAssign.h).
//
//   AssignRequest request{cameras, heldAddresses, first, mask, settings};
//   const AssignOutcome outcome = runAssignment(factory, request, control, report);
//   if (outcome.plan.ranOut) ... // say so; nothing was sent to any camera
//
// The plan counts up from the first address past what the listed cameras hold, the gateway, and
// every candidate a device answers at. Cameras behind routers (found by range) never hear the
// segment's address probe, and neither do their neighbours: when any camera of the run was found by
// range, each candidate is also asked by unicast there, since the new addresses most likely lie
// beyond the same router. A run of segment cameras only asks the segment.
//
// Threads: blocks the calling thread (a window's worker, or the command line's main thread) until
// every camera has a result; probes and writes run on further workers, one camera-access instance
// each. `planned` is called on the calling thread; the batch's reports as BatchReport says.

#include "tasks/AddressPlan.h"
#include "tasks/BatchAssign.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lumen::tasks {

struct AssignRequest {
    std::vector<BatchCamera> cameras; // those to assign, in list order
    std::vector<QString> held;        // what every listed camera holds now, the others too
    uint32_t first = 0;
    uint32_t mask = 0;
    BatchSettings settings; // the gateways the cameras will have are never given to a camera
};

struct AssignReport {
    // The plan, before any camera is touched: the addresses skipped as in use, or that it ran out.
    std::function<void(const AddressPlan& plan)> planned;
    BatchReport batch;
};

struct AssignOutcome {
    AddressPlan plan;
    std::vector<CameraResult> results; // one per camera, in order; none when the plan ran out
};

// Whether the candidates are asked through routers too (see above).
bool asksThroughRouters(const std::vector<BatchCamera>& cameras);

// Throws what a probe threw (no socket, say), before any camera is touched; a camera's own failure
// is its result.
AssignOutcome runAssignment(const camera::CameraAccessFactory& cameras, const AssignRequest& request,
                            BatchControl& control, const AssignReport& report = {});

} // namespace lumen::tasks

#include "tasks/FirmwareUpdate.h"

namespace lumen::tasks {

std::vector<UpdateResult> updateFirmware(const camera::CameraAccessFactory&,
                                         const std::vector<UpdateCamera>& cameras, const UpdateImage&,
                                         const UpdateSettings&, UpdateControl&, const UpdateReport&) {
    std::vector<UpdateResult> results;
    for (const UpdateCamera& c : cameras)
        results.push_back({c.mac, c.model, c.ip, {}, {}, UpdateOutcome::Failed, "failed: not yet"});
    return results;
}

} // namespace lumen::tasks

/*
 * Updates several cameras in parallel, each through updateCamera on a worker with its own camera
 * access from the factory, and keeps one result per camera by index. Every progress and finished
 * callback passes through one mutex, so the report receives them one at a time. done marks which
 * cameras already have a result. If the worker run throws, every camera without a result gets a
 * Failed result carrying the error text.
 */
#include "tasks/FirmwareUpdate.h"

#include "tasks/CameraUpdate.h"
#include "tasks/Text.h"
#include "tasks/Workers.h"

#include <mutex>

namespace lumen::tasks {

std::vector<UpdateResult> updateFirmware(const camera::CameraAccessFactory& factory,
                                         const std::vector<UpdateCamera>& cameras, const UpdateImage& image,
                                         const UpdateSettings& settings, UpdateControl& control,
                                         const UpdateReport& report) {
    std::vector<UpdateResult> results(cameras.size());
    // char rather than bool: std::vector<bool> packs bits, so writes for different cameras would
    // share bytes.
    std::vector<char> done(cameras.size(), 0);
    std::mutex reporting; // the report's functions are never called two at once
    const auto finish = [&](std::size_t i, UpdateResult result) {
        const std::lock_guard lock(reporting);
        results[i] = std::move(result);
        done[i] = 1;
        if (report.finished)
            report.finished(i, results[i]);
    };
    const auto unstarted = [&](std::size_t i, const QString& text) {
        UpdateResult result{
            cameras[i].mac, cameras[i].model, cameras[i].ip, {}, {}, UpdateOutcome::Skipped, text};
        return result;
    };
    try {
        // The requested parallel count is clamped first, so 0 becomes 1 and 40 becomes 16.
        forEachOnWorkers(cameras.size(), std::clamp(settings.parallel, 1, 16), factory,
                         [&](camera::CameraAccess& cam, std::size_t i) {
                             // A camera not yet begun when cancel is set is skipped without being
                             // contacted; one already running sees cancel inside updateCamera.
                             if (control.cancel.load()) {
                                 finish(i, unstarted(i, tr("skipped: cancelled")));
                                 return;
                             }
                             const StageReport stage = [&](const UpdateProgress& progress) {
                                 const std::lock_guard lock(reporting);
                                 if (report.progress)
                                     report.progress(i, progress);
                             };
                             finish(i, updateCamera(cam, cameras[i], image, settings, control.cancel, stage));
                         });
    } catch (const std::exception& error) {
        // The machine's failure (no socket): every camera not yet in hand says so.
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (!done[i]) {
                UpdateResult result =
                    unstarted(i, tr("failed: %1").arg(QString::fromStdString(error.what())));
                // unstarted always yields Skipped, so a failure of the machine itself is
                // overridden to Failed here.
                result.outcome = UpdateOutcome::Failed;
                finish(i, std::move(result));
            }
    }
    return results;
}

} // namespace lumen::tasks

#pragma once
// One camera's firmware update, from the first status read to the read-back after the confirmation:
// the offer, the transfer resumed after drops and restarts, the camera followed while it verifies,
// installs and restarts, and the confirmation given only once it runs the image's version in a new
// session. Everything it reports of the camera is what the camera answered; nothing is assumed from
// what was sent. Blocks the calling worker thread; `cam` is that worker's own.

#include "tasks/FirmwareUpdate.h"

#include <atomic>
#include <functional>

namespace lumen::tasks {

using StageReport = std::function<void(const UpdateProgress&)>;

UpdateResult updateCamera(camera::CameraAccess& cam, const UpdateCamera& camera, const UpdateImage& image,
                          const UpdateSettings& settings, const std::atomic<bool>& cancel,
                          const StageReport& report);

} // namespace lumen::tasks

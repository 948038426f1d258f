#pragma once
// Runs one job per item on a few worker threads, each with a camera-access instance of its own made
// on that thread, and blocks the calling thread until every worker has ended.
//
//   forEachOnWorkers(cameras.size(), 8, factory, [&](camera::CameraAccess& cam, std::size_t i) { ... });
//
// Items are taken in order, each by whichever worker is free; `job` runs on the workers, several at
// once, so what it shares must be thread-safe. The first exception a job (or the factory) throws
// ends that worker and is rethrown here once all have ended; the other workers go on.

#include "camera/CameraAccess.h"

#include <cstddef>
#include <functional>

namespace lumen::tasks {

void forEachOnWorkers(std::size_t items, int threads, const camera::CameraAccessFactory& cameras,
                      const std::function<void(camera::CameraAccess& cam, std::size_t item)>& job);

} // namespace lumen::tasks

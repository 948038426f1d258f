/*
 * Hands out item indices from a shared atomic counter to at most `threads` workers. Each worker
 * builds its own camera access on its thread and then takes items until none remain. Only the
 * first exception is kept, under a mutex, and rethrown after every worker has been joined.
 */
#include "tasks/Workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lumen::tasks {

void forEachOnWorkers(std::size_t items, int threads, const camera::CameraAccessFactory& cameras,
                      const std::function<void(camera::CameraAccess& cam, std::size_t item)>& job) {
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            const std::unique_ptr<camera::CameraAccess> cam = cameras();
            // Each `next++` is atomic, so every index from 0 to items-1 goes to exactly one
            // worker.
            for (std::size_t i = next++; i < items; i = next++)
                job(*cam, i);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // For example, 3 items with 8 threads starts 3 workers, 0 threads becomes 1, and 0 items
    // starts none and returns at once.
    const std::size_t count = std::min<std::size_t>(items, static_cast<std::size_t>(std::max(1, threads)));
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (std::size_t t = 0; t < count; ++t)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lumen::tasks

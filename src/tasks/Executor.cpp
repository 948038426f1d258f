#include "tasks/Executor.h"

namespace lumen::tasks {

namespace {
// Works that wait on the network rather than compute: a search and an assignment's own workers side
// by side must not queue behind each other on a two-core machine.
constexpr int MaxWorkers = 16;
} // namespace

WorkerThreads::WorkerThreads() {
    pool_.setMaxThreadCount(MaxWorkers);
}

WorkerThreads::~WorkerThreads() {
    pool_.waitForDone();
}

void WorkerThreads::execute(std::function<void()> work) {
    pool_.start(std::move(work));
}

} // namespace lumen::tasks

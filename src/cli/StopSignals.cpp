/*
 * Keeps one process-wide flag that the SIGINT and SIGTERM handler sets. Each SignalStop clears the
 * flag, installs the handler and puts the earlier handlers back on destruction. waitUntil polls
 * the flag in slices of at most 100 ms until the deadline passes.
 */
#include "cli/StopSignals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace lumen::cli {

namespace {

std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

void onStopSignal(int signal) {
    signalled.store(true);
    // A watch busy in a long search ends at its end; a second signal should not have to wait.
    std::signal(signal, SIG_DFL);
}

} // namespace

SignalStop::SignalStop() {
    signalled.store(false);
    previousInterrupt_ = std::signal(SIGINT, onStopSignal);
    previousTerminate_ = std::signal(SIGTERM, onStopSignal);
}

SignalStop::~SignalStop() {
    // When installing failed, std::signal returned SIG_ERR, which cannot be reinstalled, so the
    // default disposition is put back instead.
    std::signal(SIGINT, previousInterrupt_ == SIG_ERR ? SIG_DFL : previousInterrupt_);
    std::signal(SIGTERM, previousTerminate_ == SIG_ERR ? SIG_DFL : previousTerminate_);
}

bool SignalStop::stopped() const {
    return signalled.load();
}

bool SignalStop::waitUntil(const QDeadlineTimer& next) {
    constexpr std::chrono::milliseconds Slice{100};
    while (!stopped() && !next.hasExpired())
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(Slice, next.remainingTimeAsDuration()));
    return !stopped();
}

} // namespace lumen::cli

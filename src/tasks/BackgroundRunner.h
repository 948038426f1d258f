#pragma once
// Work a window hands off its own thread: a search, a login's key stretching, an address probe, an
// assignment. The work runs on the executor's worker with a camera-access instance of its own (made
// from the factory there) and a cancel flag; what it reports, and its end, come back as calls on the
// thread that started it, in the order posted, and only while `context` (the window) exists.
//
//   BackgroundRunner runner(executor, factory, window);
//   runner.start([](Worker& worker) {
//       worker.cam().Search();
//       worker.report([devices = worker.cam().Devices()] { /* on the window's thread */ });
//   }, [](std::exception_ptr failure) { /* last; failure is null when the work returned */ });
//   runner.cancel();  // the work sees worker.cancelled(); its reports and end still come
//   runner.abandon(); // also nothing more of this run reaches the window
//
// Threads: construct, start, cancel, abandon and destroy on the user-interface thread. Inline
// executors (the test recorders) run the work, then its reports, before start() returns.

#include "camera/CameraAccess.h"
#include "tasks/Executor.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace lumen::tasks {

struct RunState;

// What the work gets, on its own thread.
class Worker {
public:
    Worker(std::shared_ptr<RunState> run, camera::CameraAccessFactory cameras);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The worker's camera-access instance, made on first use on this thread.
    camera::CameraAccess& cam();
    // For work that starts workers of its own (one instance each).
    const camera::CameraAccessFactory& cameras() const { return cameras_; }
    bool cancelled() const;
    const std::atomic<bool>& cancelFlag() const;
    // Runs `call` on the starting thread, after the reports posted before it.
    void report(std::function<void()> call);

private:
    std::shared_ptr<RunState> run_;
    camera::CameraAccessFactory cameras_;
    std::unique_ptr<camera::CameraAccess> cam_;
};

class BackgroundRunner {
public:
    using Work = std::function<void(Worker& worker)>;
    // Last, with what escaped the work (null when it returned): rethrow it where a handler's errors
    // are shown, or answer it.
    using Ended = std::function<void(std::exception_ptr failure)>;

    BackgroundRunner(std::shared_ptr<Executor> executor, camera::CameraAccessFactory cameras,
                     QObject* context);
    // Abandons the work in hand.
    ~BackgroundRunner();
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    // Every report and the end are handed to `deliver` on the starting thread (a window runs them as
    // handlers); by default they are called as they are.
    using Delivery = std::function<void(const std::function<void()>& call)>;
    void setDelivery(Delivery deliver) { deliver_ = std::move(deliver); }

    // Starts `work`, abandoning any still in hand.
    void start(Work work, Ended ended);
    void cancel();
    void abandon();
    // From start() until `ended` has run (or the run was abandoned).
    bool running() const;
    bool cancelled() const;

private:
    std::shared_ptr<Executor> executor_;
    camera::CameraAccessFactory cameras_;
    QObject* context_;
    Delivery deliver_;
    std::shared_ptr<RunState> run_;
};

} // namespace lumen::tasks

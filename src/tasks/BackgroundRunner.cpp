/*
 * Runs work on an executor and brings its reports and its end back through the application
 * object's event queue. start() makes a RunState shared by the runner and the work's closure.
 * Every report and the end pass through post(), whose wrapper drops the call at delivery if the
 * context is gone or the run was abandoned. With an inline executor the wrappers wait in the held
 * list until start() runs them after execute() returns.
 */
#include "tasks/BackgroundRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <mutex>
#include <vector>

namespace lumen::tasks {

// Held by shared pointers in the runner, each Worker and the executor's closure, so abandoning a
// run never frees the state while its work is still in hand.
struct RunState {
    std::atomic<bool> cancel{false};
    // The rest is read and written on the starting thread only.
    QPointer<QObject> context;
    BackgroundRunner::Delivery deliver;
    bool inlineRun = false;
    bool abandoned = false;
    bool ended = false;
    std::mutex heldMutex;
    std::vector<std::function<void()>> held; // an inline run's reports, until its work has returned
};

namespace {

// The context is looked at on the starting thread only: on the worker it could be being destroyed at
// that very moment.
void post(const std::shared_ptr<RunState>& run, std::function<void()> call) {
    // Checked when the queued call runs, not when it is posted, so an abandon() that comes between
    // the two still drops it.
    auto delivery = [run, call = std::move(call)] {
        if (!run->context || run->abandoned)
            return;
        if (run->deliver)
            run->deliver(call);
        else
            call();
    };
    if (run->inlineRun) {
        const std::lock_guard lock(run->heldMutex);
        run->held.push_back(std::move(delivery));
        return;
    }
    // Queued on the application object, so the call runs from that object's thread's event loop,
    // in posting order.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
}

void deliverHeld(RunState& run) {
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(run.heldMutex);
        // Only the swap holds the lock; the calls themselves run without it.
        calls.swap(run.held);
    }
    for (const auto& call : calls)
        call();
}

} // namespace

Worker::Worker(std::shared_ptr<RunState> run, camera::CameraAccessFactory cameras)
    : run_(std::move(run)), cameras_(std::move(cameras)) {}

Worker::~Worker() = default;

camera::CameraAccess& Worker::cam() {
    if (!cam_)
        cam_ = cameras_();
    return *cam_;
}

bool Worker::cancelled() const {
    return run_->cancel.load();
}

const std::atomic<bool>& Worker::cancelFlag() const {
    return run_->cancel;
}

void Worker::report(std::function<void()> call) {
    post(run_, std::move(call));
}

BackgroundRunner::BackgroundRunner(std::shared_ptr<Executor> executor, camera::CameraAccessFactory cameras,
                                   QObject* context)
    : executor_(std::move(executor)), cameras_(std::move(cameras)), context_(context) {}

BackgroundRunner::~BackgroundRunner() {
    abandon();
}

void BackgroundRunner::start(Work work, Ended ended) {
    abandon();
    auto run = std::make_shared<RunState>();
    run->context = context_;
    run->deliver = deliver_;
    run->inlineRun = executor_->runsInline();
    run_ = run;
    // The closure copies the factory and shares ownership of the state, so the runner may start
    // another run or be destroyed meanwhile.
    executor_->execute([run, cameras = cameras_, work = std::move(work), ended = std::move(ended)] {
        std::exception_ptr failure;
        {
            // The instance is gone before the end is reported: the next run may start at once.
            Worker worker(run, cameras);
            try {
                work(worker);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Posted after every report, so ended comes last; run->ended is set only when this call is
        // actually delivered.
        post(run, [run, ended, failure] {
            run->ended = true;
            if (ended)
                ended(failure);
        });
    });
    // An inline executor has already run the work here, so its held reports and end are delivered
    // before start() returns.
    if (run->inlineRun)
        deliverHeld(*run);
}

void BackgroundRunner::cancel() {
    if (run_)
        run_->cancel = true;
}

void BackgroundRunner::abandon() {
    if (!run_)
        return;
    run_->cancel = true;
    run_->abandoned = true;
    run_.reset();
}

bool BackgroundRunner::running() const {
    return run_ && !run_->ended && !run_->abandoned;
}

bool BackgroundRunner::cancelled() const {
    return run_ && run_->cancel.load();
}

} // namespace lumen::tasks

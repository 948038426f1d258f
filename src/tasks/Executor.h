#pragma once
// Where background work runs: on worker threads (the program) or inline on the calling thread (the
// test recorders, so that a test drives one thread and every click has its result when it returns).
// The windows get theirs through forms::Services; the BackgroundRunner hands its work to it.

#include <QThreadPool>
#include <functional>

namespace lumen::tasks {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs `work` on a worker thread and returns at once, or, inline, runs it on the calling thread
    // and returns once it is done. `work` must not throw.
    virtual void execute(std::function<void()> work) = 0;
    // True when execute() returns only once the work is done.
    virtual bool runsInline() const = 0;
};

// Worker threads of a pool of its own. Destroying it waits for the work in hand, which by then has
// been cancelled by whoever started it (a window going cancels its work).
class WorkerThreads final : public Executor {
public:
    WorkerThreads();
    ~WorkerThreads() override;
    void execute(std::function<void()> work) override;
    bool runsInline() const override { return false; }

private:
    QThreadPool pool_;
};

class InlineExecutor final : public Executor {
public:
    void execute(std::function<void()> work) override { work(); }
    bool runsInline() const override { return true; }
};

} // namespace lumen::tasks

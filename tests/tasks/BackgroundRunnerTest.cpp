// The background runner: work on its own camera-access instance, reports in order on the starting
// thread, inline or across threads, and nothing more once the window has gone or abandoned the work.
#include "tasks/BackgroundRunner.h"
#include "../camera/SimFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace lumen;

namespace {

// The single simulated camera makes DeviceCount() return 1 after the search, which is why the
// expected reports read "0 of 1" through "2 of 1".
const nlohmann::json OneCamera =
    nlohmann::json::parse(R"({"cameras": [{"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20"}]})");

// `name` becomes the suffix of each instantiated test's name through the lambda at the bottom, and
// `inlineRun` chooses the executor.
struct RunnerCase {
    const char* name;
    bool inlineRun;
};

class BackgroundRunnerTest : public ::testing::TestWithParam<RunnerCase> {
protected:
    // Returns a fresh executor on each call. The inline one runs the work on the calling thread
    // before start() returns, and the worker-thread one runs it elsewhere, so several checks below
    // branch on the parameter.
    std::shared_ptr<tasks::Executor> executor() const {
        if (GetParam().inlineRun)
            return std::make_shared<tasks::InlineExecutor>();
        return std::make_shared<tasks::WorkerThreads>();
    }
    camera::CameraAccessFactory factory() const {
        // Captures `this`, so the fixture's `segment` must outlive every runner built from this
        // factory. Each call hands out a new client, which gives the worker its own camera-access
        // instance.
        return [this] { return segment.client(); };
    }
    // Lets queued reports arrive until `done`.
    static void runEventsUntil(const std::function<bool()>& done) {
        // The 10-second cap turns a report that never arrives into a failed check rather than a
        // hung test. Each round processes events for at most 10 ms before it checks `done` again.
        QDeadlineTimer limit(10000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    simtest::SimSegment segment{OneCamera};
};

// The search's result, the reports in order and the end, all on this thread; the worker's instance
// was made on the thread that ran the work.
TEST_P(BackgroundRunnerTest, ReportsArriveInOrderOnTheStartingThreadThenTheEnd) {
    QObject window;
    tasks::BackgroundRunner runner(executor(), factory(), &window);
    std::vector<QString> seen;
    bool ended = false;
    QThread* workThread = nullptr;
    // Captured by value into each report so the report can compare the thread it runs on with the
    // thread that called start().
    QThread* const starting = QThread::currentThread();
    runner.start(
        [&](tasks::Worker& worker) {
            workThread = QThread::currentThread();
            worker.cam().Search();
            const int found = worker.cam().DeviceCount();
            for (int i = 0; i < 3; ++i)
                worker.report([&seen, i, found, starting] {
                    EXPECT_EQ(QThread::currentThread(), starting) << "a report runs on the starting thread";
                    seen.push_back(QStringLiteral("%1 of %2").arg(i).arg(found));
                });
        },
        [&](std::exception_ptr failure) {
            EXPECT_FALSE(failure);
            // When the end callback runs, all three reports must already have run; this holds in
            // both modes.
            EXPECT_EQ(seen.size(), 3u) << "the end comes after every report";
            ended = true;
        });
    if (GetParam().inlineRun) {
        EXPECT_TRUE(ended) << "inline: everything before start() returns";
        EXPECT_EQ(workThread, QThread::currentThread());
    } else {
        // With worker threads, start() returns while the work is still counted as running; it
        // stops counting only once the end has been delivered.
        EXPECT_TRUE(runner.running());
    }
    runEventsUntil([&] { return ended; });
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(seen, (std::vector<QString>{"0 of 1", "1 of 1", "2 of 1"}));
    if (!GetParam().inlineRun) {
        EXPECT_NE(workThread, QThread::currentThread());
    }
}

TEST_P(BackgroundRunnerTest, WhatEscapesTheWorkReachesTheEnd) {
    QObject window;
    tasks::BackgroundRunner runner(executor(), factory(), &window);
    QString failureText;
    bool ended = false;
    // The exception thrown by the work is caught by the runner and handed to the end callback as
    // an exception_ptr. Rethrowing it here is the only way to read its message.
    runner.start([](tasks::Worker&) { throw std::runtime_error("no socket"); },
                 [&](std::exception_ptr failure) {
                     ended = true;
                     try {
                         std::rethrow_exception(failure);
                     } catch (const std::exception& error) {
                         failureText = QString::fromUtf8(error.what());
                     }
                 });
    runEventsUntil([&] { return ended; });
    EXPECT_EQ(failureText, "no socket");
}

// Cancel is seen by the work, whose end still comes; abandoned work and a window that has gone hear
// nothing more.
TEST_P(BackgroundRunnerTest, CancelReachesTheWorkAndAGoneWindowDropsTheReports) {
    {
        QObject window;
        tasks::BackgroundRunner runner(executor(), factory(), &window);
        bool sawCancel = false;
        bool ended = false;
        // Started only with worker threads. Inline, the polling loop would run inside start(),
        // before cancel() could be called, so it would spin until its 10-second limit.
        if (!GetParam().inlineRun)
            runner.start(
                [](tasks::Worker& worker) {
                    QDeadlineTimer limit(10000);
                    while (!worker.cancelled() && !limit.hasExpired())
                        QThread::msleep(1);
                    worker.report([] {});
                },
                [&](std::exception_ptr) {
                    // Reads the runner's cancel flag from inside the end callback, which shows the
                    // flag is still set when the end arrives.
                    sawCancel = runner.cancelled();
                    ended = true;
                });
        if (!GetParam().inlineRun) {
            runner.cancel();
            runEventsUntil([&] { return ended; });
            EXPECT_TRUE(sawCancel);
        }
    }
    // Atomic because the work increments it on the worker thread while this thread reads it.
    std::atomic<int> worksDone{0};
    bool reported = false;
    {
        auto window = std::make_unique<QObject>();
        tasks::BackgroundRunner runner(executor(), factory(), window.get());
        runner.start(
            [&](tasks::Worker& worker) {
                worker.report([&] { reported = true; });
                ++worksDone;
            },
            [&](std::exception_ptr) { reported = true; });
        if (!GetParam().inlineRun) {
            // The window is destroyed after start() but before events are processed. Waiting for
            // the work to finish and then processing once more gives any queued report or end a
            // chance to run, and `reported` must stay false.
            window.reset(); // before the queued reports arrive
            runEventsUntil([&] { return worksDone == 1; });
            QCoreApplication::processEvents();
            EXPECT_FALSE(reported);
        }
    }
    QObject window;
    tasks::BackgroundRunner runner(executor(), factory(), &window);
    bool firstReported = false;
    bool secondEnded = false;
    runner.start([](tasks::Worker& worker) { worker.report([] {}); },
                 [&](std::exception_ptr) { firstReported = true; });
    if (!GetParam().inlineRun) {
        // abandon() clears running() at once; the first work may still be running, but its report
        // and end must never reach this thread.
        runner.abandon();
        EXPECT_FALSE(runner.running());
    }
    // After abandon() the same runner accepts a new start().
    runner.start([](tasks::Worker&) {}, [&](std::exception_ptr) { secondEnded = true; });
    runEventsUntil([&] { return secondEnded; });
    QCoreApplication::processEvents();
    // Inline, the first work and its end finished inside start() before abandon() could be
    // reached, so `firstReported` is true only in that mode.
    EXPECT_EQ(firstReported, GetParam().inlineRun) << "abandoned work ends unheard";
}

INSTANTIATE_TEST_SUITE_P(Executors, BackgroundRunnerTest,
                         ::testing::Values(RunnerCase{"Inline", true}, RunnerCase{"WorkerThreads", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

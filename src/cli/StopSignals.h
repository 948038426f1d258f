#pragma once
// Ends a watch on SIGINT or SIGTERM. While an instance lives, the first of them only raises a flag
// (all a signal handler may safely do), which the wait between searches looks at every 100 ms; a
// second one then ends the program at once, as the signal would. One instance at a time, on the
// watching thread; the signals' earlier handlers come back when it goes.

#include "cli/WatchCommand.h"

namespace lumen::cli {

class SignalStop : public WatchStop {
public:
    SignalStop();
    ~SignalStop() override;
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    bool stopped() const override;
    bool waitUntil(const QDeadlineTimer& next) override;

private:
    using Handler = void (*)(int);
    Handler previousInterrupt_ = nullptr;
    Handler previousTerminate_ = nullptr;
};

} // namespace lumen::cli

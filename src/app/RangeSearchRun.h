#pragma once
// A search of address ranges on a worker thread of its own, for a window: the worker makes its own
// camera-access instance from the factory, searches, and reports progress and the result back to the
// thread that started it, through `context` (a window). Reports for a context that is gone are
// dropped. Cancel is a flag the worker checks between probes; nothing here blocks the caller.
//   run = std::make_unique<RangeSearchRun>(factory, ranges, this, onProgress, onDone);
//   run->cancel(); // stops the probes; onDone still comes, with cancelled set

#include "camera/CameraAccess.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lumen::app {

class RangeSearchRun {
public:
    struct Result {
        std::vector<camera::FoundDevice> devices; // every device that answered, in order
        bool cancelled = false;
        QString error; // why the search could not run ("" when it ran)
    };

    RangeSearchRun(camera::CameraAccessFactory cameras, std::vector<camera::AddressRange> ranges,
                   QObject* context, std::function<void(const camera::RangeProgress&)> onProgress,
                   std::function<void(const Result&)> onDone);
    // Cancels the search; the worker ends on its own shortly after.
    ~RangeSearchRun();
    RangeSearchRun(const RangeSearchRun&) = delete;
    RangeSearchRun& operator=(const RangeSearchRun&) = delete;

    void cancel() { cancelled_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace lumen::app

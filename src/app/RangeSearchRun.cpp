#include "app/RangeSearchRun.h"

#include "camera/CameraError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <thread>

namespace lumen::app {

namespace {

constexpr qint64 PostEveryMs = 100;

// Runs `report` on the application's thread if `context` still exists then. The context is looked
// at only there: on the worker it could be being destroyed at that very moment.
void postTo(const QPointer<QObject>& context, std::function<void()> report) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context, report = std::move(report)] {
            if (context)
                report();
        },
        Qt::QueuedConnection);
}

} // namespace

RangeSearchRun::RangeSearchRun(camera::CameraAccessFactory cameras, std::vector<camera::AddressRange> ranges,
                               QObject* context, std::function<void(const camera::RangeProgress&)> onProgress,
                               std::function<void(const Result&)> onDone) {
    // The worker owns copies of everything it uses; the window may go while it runs.
    std::thread([cameras = std::move(cameras), ranges = std::move(ranges),
                 context = QPointer<QObject>(context), onProgress = std::move(onProgress),
                 onDone = std::move(onDone), cancelled = cancelled_] {
        Result result;
        try {
            const std::unique_ptr<camera::CameraAccess> cam = cameras();
            QElapsedTimer sincePosted;
            cam->SearchRanges(ranges, [&](const camera::RangeProgress& progress) {
                if (cancelled->load())
                    return false;
                // The window needs no more than a few updates a second.
                if (!sincePosted.isValid() || sincePosted.elapsed() >= PostEveryMs) {
                    postTo(context, [onProgress, progress] { onProgress(progress); });
                    sincePosted.start();
                }
                return true;
            });
            result.devices = cam->Devices();
        } catch (const camera::CameraError& error) {
            result.error = error.description();
        } catch (const std::exception& error) {
            result.error = QCoreApplication::translate("lumen::app", "The search could not run: %1")
                               .arg(QString::fromStdString(error.what()));
        }
        result.cancelled = cancelled->load();
        postTo(context, [onDone, result] { onDone(result); });
    }).detach();
}

RangeSearchRun::~RangeSearchRun() {
    cancel();
}

} // namespace lumen::app

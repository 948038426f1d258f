#include "cli/WatchCommand.h"

#include "camera/CameraError.h"
#include "cli/ListCommand.h"
#include "cli/StopSignals.h"
#include "cli/Text.h"
#include "cli/WatchOutput.h"
#include "tasks/CameraList.h"
#include "tasks/LiveList.h"

#include <QDateTime>
#include <optional>
#include <ostream>

namespace lumen::cli {

namespace {

class Watch {
public:
    Watch(const camera::CameraAccessFactory& cameras, const WatchRequest& request, WatchStop& stop,
          std::ostream& out, std::ostream& err)
        : cameras_(cameras), request_(request), stop_(stop), out_(out), err_(err) {}

    int run() {
        for (bool first = true;; first = false) {
            const QDeadlineTimer next(request_.interval);
            const auto devices = search();
            if (stop_.stopped())
                return 0;
            if (!devices && first)
                return SearchFailedExitCode;
            if (devices)
                print(live_.refresh(*devices, QDateTime::currentDateTimeUtc()));
            if (!stop_.waitUntil(next))
                return 0;
        }
    }

private:
    // The devices of one search, or nothing when it could not run (said on err).
    std::optional<std::vector<camera::FoundDevice>> search() {
        try {
            if (!access_)
                access_ = cameras_();
            access_->SearchAgain(expectedDevices());
            if (!request_.ranges.empty())
                access_->SearchRanges(request_.ranges,
                                      [this](const camera::RangeProgress&) { return !stop_.stopped(); });
            std::vector<camera::FoundDevice> devices =
                tasks::listedCameras(*access_, tasks::Listing::EveryDevice);
            noteOnce(access_->SearchNote());
            return devices;
        } catch (const camera::CameraError& error) {
            printMessage(error.description());
        } catch (const std::exception& error) {
            // Not a camera's failure but the machine's (no socket, no crypto library): say so as it is.
            printMessage(tr("The search could not run: %1").arg(QString::fromStdString(error.what())));
        }
        // Whatever broke may have broken the instance with it (an interface gone): the next search
        // starts afresh.
        access_.reset();
        return std::nullopt;
    }

    // The devices that answered the search before, so that a search again needs one probe while they
    // all answer it. A device found only at a range's address (behind a router) never answers the
    // segments' probe, so it is not waited for there.
    std::vector<camera::wire::Mac> expectedDevices() const {
        std::vector<camera::wire::Mac> expected;
        for (const tasks::LiveRow& row : live_.rows())
            if (row.silentRefreshes == 0 && !row.device.foundByRange)
                expected.push_back(row.device.mac);
        return expected;
    }

    void print(const std::vector<tasks::ListChange>& changes) {
        // A script reads each line as it comes.
        for (const tasks::ListChange& change : changes)
            for (const std::string& line : changeLines(change, request_.json))
                out_ << line << '\n' << std::flush;
    }

    // A note a search has to add (no usable interface, devices beyond the list's cap) would repeat at
    // every search: it is said when it first comes and again only after it changed.
    void noteOnce(const QString& note) {
        if (!note.isEmpty() && note != lastNote_)
            printMessage(note);
        lastNote_ = note;
    }

    void printMessage(const QString& message) {
        err_ << "lumenstride: " << message.toStdString() << '\n';
        err_.flush();
    }

    const camera::CameraAccessFactory& cameras_;
    const WatchRequest& request_;
    WatchStop& stop_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<camera::CameraAccess> access_;
    tasks::LiveList live_;
    QString lastNote_;
};

} // namespace

int runWatch(const camera::CameraAccessFactory& cameras, const WatchRequest& request, WatchStop& stop,
             std::ostream& out, std::ostream& err) {
    return Watch(cameras, request, stop, out, err).run();
}

int runWatchUntilSignalled(const camera::CameraAccessFactory& cameras, const WatchRequest& request,
                           std::ostream& out, std::ostream& err) {
    SignalStop stop;
    return runWatch(cameras, request, stop, out, err);
}

} // namespace lumen::cli

#pragma once
// Giving many cameras new addresses in one run: each camera is written by its MAC (so cameras that
// share an address are reached one by one; one behind a router at its address, naming its MAC) and
// restarted, several at once; then the batch waits for
// every camera to answer at its new address and reads back what it wrote. A camera counts as done
// only once it has been found at its new address with what it was given.
//
//   BatchControl control;                                  // Cancel: control.cancel = true
//   const auto results = assignAddresses(factory, cameras, addresses, settings, control, report);
//
// Threads: assignAddresses blocks the calling thread (a worker of a window, or the command line's
// main thread) until every camera has a result; it writes cameras on up to `writers` worker
// threads, each with a camera-access instance of its own from the factory, and waits for them on
// the calling thread with one more. BatchReport's functions are called on those threads, never two
// at once; to reach a window, post from them.

#include "camera/CameraAccess.h"
#include "camera/FoundDevice.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace lumen::tasks {

// One camera of the list.
struct BatchCamera {
    QString mac; // as the camera-access component reports it: "0.5.93.1.2.3"
    QString ip;  // its address now
    QString model;
    QString loginInfo; // from the search, handed to UseLoginInfo ("" for none)
    // Found only by a search of address ranges (behind a router): written at its address, and looked
    // for there after its restart, since no broadcast reaches it.
    bool foundByRange = false;
    QString gateway = {}; // its gateway now: kept when the batch gives none
};
// A camera of a search's list, as a batch takes it.
BatchCamera batchCameraOf(const camera::FoundDevice& device);

struct BatchSettings {
    QString mask;
    // "0.0.0.0": none. Not given: each camera keeps the gateway it has (BatchCamera::gateway).
    std::optional<QString> gateway = QStringLiteral("0.0.0.0");
    std::optional<QString> dns1, dns2; // written (set-items 28, 29) only when given
    QString loginId, password;
    std::chrono::milliseconds returnLimit{60000}; // how long each camera may take to come back
    int writers = 8;                              // cameras written at the same time
};

// The result column, word for word.
namespace results {
inline const QString Ok = QStringLiteral("ok");
inline const QString WrongPassword = QStringLiteral("wrong password");
inline const QString DidNotComeBack = QStringLiteral("did not come back");
inline const QString OtherSettings = QStringLiteral("came back with other settings: "); // + names
inline const QString Cancelled = QStringLiteral("skipped: cancelled");
inline const QString Failed = QStringLiteral("failed: "); // + what happened, before the restart
inline const QString Unverified = QStringLiteral("not verified: the wait was abandoned");
// A camera that fell silent while it was written and answers again at its old address.
inline const QString SilentKept =
    QStringLiteral("failed: the camera stopped answering while it was written and answers again at its "
                   "old address with it; run the batch again for it.");
} // namespace results

struct CameraResult {
    QString mac; // "0.5.93.1.2.3"
    QString model, oldIp, newIp;
    QString result; // one of `results`
    // The camera was written and restarted: it holds its new address, whether or not it was seen
    // there. Otherwise it still has oldIp.
    bool restarted = false;
    // Where the camera last answered when the run looked for it after a restart or a silence ("" when
    // it was not heard then): newIp once it is back, oldIp when it never moved, or elsewhere.
    QString seenAt = {};
    bool ok() const { return result == results::Ok; }
};

enum class BatchStage { Writing, Returning, Checking };

struct BatchReport {
    // A camera (by its index in `cameras`) moved on to a stage.
    std::function<void(std::size_t camera, BatchStage stage)> stage;
    // During the wait for the cameras' return, after every search: time since the wait began, and
    // the time left until the last camera's limit.
    std::function<void(qint64 elapsedMs, qint64 remainingMs)> waiting;
    // A camera's result, as soon as it is known.
    std::function<void(std::size_t camera, const CameraResult& result)> finished;
};

struct BatchControl {
    std::atomic<bool> cancel{false};  // no camera is started after this; those in hand finish
    std::atomic<bool> abandon{false}; // also ends the wait (the window that asked has gone)
};

// cameras[i] gets addresses[i] (both in list order, as many of each). Returns one result per camera,
// in their order. Never throws for a camera's failure; that camera's result says it.
std::vector<CameraResult> assignAddresses(const camera::CameraAccessFactory& factory,
                                          const std::vector<BatchCamera>& cameras,
                                          const std::vector<QString>& addresses,
                                          const BatchSettings& settings, BatchControl& control,
                                          const BatchReport& report = {});

} // namespace lumen::tasks

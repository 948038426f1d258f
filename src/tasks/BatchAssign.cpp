/*
 * Writes each camera on a pool of workers, then waits on the calling thread for the restarted ones
 * and checks what they came back with. writeCamera logs in and writes DNS, the address and the
 * restart, and returns a failure, a silence or nothing. assignAddresses turns a failure into that
 * camera's result at once. It gives every other camera a deadline counted from its own restart and
 * hands all of them to waitForReturns. Each settled Return becomes a result, read back against
 * writtenTo's expectation when the camera is back. One mutex serialises every report callback and
 * every write of a result.
 */
#include "tasks/BatchAssign.h"

#include "camera/Addresses.h"
#include "camera/CameraError.h"
#include "camera/CameraItems.h"
#include "camera/FailureText.h"
#include "tasks/CameraReturn.h"
#include "tasks/Workers.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <mutex>

namespace lumen::tasks {

// The MAC is turned into the component's text form, the one writeCamera later hands to RemoteMAC.
BatchCamera batchCameraOf(const camera::FoundDevice& device) {
    return {camera::decimalMac(device.mac),
            device.ip,
            device.model,
            device.loginInfo,
            device.foundByRange,
            device.gateway};
}

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("lumen::tasks", text);
}

// How writing a camera ended: restarted (nothing to say yet), failed (its result), or silent in the
// middle of the address change or the restart, which it may or may not have taken.
struct WriteOutcome {
    std::optional<QString> failure;
    bool silent = false;
};

// Logs in, writes the DNS servers, the address by MAC, and restarts the camera.
WriteOutcome writeCamera(camera::CameraAccess& cam, const BatchCamera& target, const QString& newIp,
                         const BatchSettings& settings) {
    cam.RemoteMAC(target.mac);
    cam.RemoteIP(target.ip);
    cam.ConfigPort(camera::items::ConfigPort);
    cam.UseLoginInfo(0, target.loginInfo);
    // CheckLogin answers -1 on success; any other value is a refusal, and its kind picks the
    // message.
    if (cam.CheckLogin(settings.loginId, settings.password) != -1) {
        using Refusal = camera::CameraAccess::LoginRefusal;
        switch (cam.LastLoginRefusal()) {
        case Refusal::NoAnswer:
            return {results::Failed +
                    tr("the camera did not answer at %1; check that it is switched on and connected.")
                        .arg(target.ip)};
        case Refusal::LockedOut:
            return {results::Failed + tr("the camera refuses logins for %1 seconds after repeated wrong "
                                         "passwords; try again later.")
                                          .arg(cam.LoginLockSeconds())};
        case Refusal::WeakCamera:
            return {results::Failed + camera::weakLoginCostText()};
        case Refusal::CostlyCamera:
            return {results::Failed + camera::costlyLoginText()};
        // A refusal with no reason, or a wrong account, is reported as a wrong password.
        case Refusal::None:
        case Refusal::WrongAccount:
            break;
        }
        return {results::WrongPassword};
    }
    try {
        // DNS is written first: a failure here returns before the address is touched, so the
        // camera is never awaited.
        if (settings.dns1)
            cam.SetItem(camera::items::SetDNS1, *settings.dns1, static_cast<int32_t>(settings.dns1->size()));
        if (settings.dns2)
            cam.SetItem(camera::items::SetDNS2, *settings.dns2, static_cast<int32_t>(settings.dns2->size()));
    } catch (const camera::CameraError& error) {
        return {results::Failed + error.description()};
    }
    try {
        // Without a gateway in the settings, the camera's own gateway is written back. An
        // unanswered error from this call or the restart comes back as silent, so the camera is
        // still awaited, at both its addresses.
        cam.SetNetwork(newIp, settings.mask, settings.gateway.value_or(target.gateway));
        cam.Restart(1, 0);
    } catch (const camera::CameraError& error) {
        // A camera that restarted at once, or lost power, answers nothing for a while: where it
        // comes back says what it took.
        if (error.unanswered())
            return {std::nullopt, true};
        return {results::Failed + error.description()};
    }
    return {};
}

// The expectation readBack compares against: the address, the mask, the same gateway choice
// writeCamera made, and the DNS entries under their get-item codes and shown names.
Written writtenTo(const BatchCamera& target, const QString& newIp, const BatchSettings& settings) {
    Written written{newIp, settings.mask, settings.gateway.value_or(target.gateway), {}};
    if (settings.dns1)
        written.items.push_back({camera::items::GetDNS1, *settings.dns1, tr("DNS 1")});
    if (settings.dns2)
        written.items.push_back({camera::items::GetDNS2, *settings.dns2, tr("DNS 2")});
    return written;
}

} // namespace

std::vector<CameraResult> assignAddresses(const camera::CameraAccessFactory& factory,
                                          const std::vector<BatchCamera>& cameras,
                                          const std::vector<QString>& addresses,
                                          const BatchSettings& settings, BatchControl& control,
                                          const BatchReport& report) {
    // Surplus cameras or addresses are ignored: with 5 cameras and 3 addresses, only the first 3
    // get results.
    const std::size_t count = std::min(cameras.size(), addresses.size());
    // Each result starts as empty text; an empty result later marks a camera that no step has
    // finished yet.
    std::vector<CameraResult> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = {cameras[i].mac, cameras[i].model, cameras[i].ip, addresses[i], {}};

    // The report's functions are never called two at once.
    std::mutex reporting;
    // Both helpers take the mutex, so callbacks from the writer threads and from the waiting
    // thread never overlap, and no two writes to out[i].result happen at once.
    const auto stage = [&](std::size_t i, BatchStage s) {
        const std::lock_guard lock(reporting);
        if (report.stage)
            report.stage(i, s);
    };
    const auto finish = [&](std::size_t i, const QString& result) {
        const std::lock_guard lock(reporting);
        out[i].result = result;
        if (report.finished)
            report.finished(i, out[i]);
    };

    // Each camera's slot is written by the one worker that takes it.
    std::vector<char> restarted(count, 0), silent(count, 0);
    // restarted and silent use char rather than bool because std::vector<bool> packs its elements
    // into shared bits, and workers writing different slots would race.
    std::vector<QDeadlineTimer> deadlines(count);
    // If the worker pool itself throws, every camera that is neither restarted nor finished gets
    // that failure. Cameras already restarted are still awaited below.
    try {
        forEachOnWorkers(count, settings.writers, factory, [&](camera::CameraAccess& cam, std::size_t i) {
            // Only cancel is checked here; cameras already being written go on, and the wait below
            // listens to abandon instead.
            if (control.cancel.load()) {
                finish(i, results::Cancelled);
                return;
            }
            stage(i, BatchStage::Writing);
            const WriteOutcome written = writeCamera(cam, cameras[i], addresses[i], settings);
            if (written.failure) {
                finish(i, *written.failure);
                return;
            }
            // The limit counts from this camera's own restart, not from the start of the batch.
            deadlines[i] = QDeadlineTimer(settings.returnLimit);
            restarted[i] = 1;
            silent[i] = written.silent;
            out[i].restarted = true;
            stage(i, BatchStage::Returning);
        });
    } catch (const std::exception& error) {
        // The machine's failure (no socket): every camera not yet in hand says so.
        for (std::size_t i = 0; i < count; ++i)
            if (!restarted[i] && out[i].result.isEmpty())
                finish(i, results::Failed + QString::fromStdString(error.what()));
    }

    std::vector<std::size_t> awaitedIndex;
    std::vector<Awaited> awaited;
    for (std::size_t i = 0; i < count; ++i)
        if (restarted[i]) {
            // alsoAt holds the old address only for a silent camera, so only such a camera can
            // settle as back at its old address.
            awaitedIndex.push_back(i);
            // One that fell silent may come back where it was: it never took the change.
            awaited.push_back({cameras[i].mac, addresses[i], deadlines[i], cameras[i].foundByRange,
                               silent[i] ? QStringList{cameras[i].ip} : QStringList{}});
        }
    if (awaited.empty())
        return out;
    try {
        // Separate instances for searching and for reading back, both made and used on this
        // thread.
        const std::unique_ptr<camera::CameraAccess> discovery = factory();
        const std::unique_ptr<camera::CameraAccess> checker = factory();
        const auto waiting = [&](qint64 elapsed, qint64 remaining) {
            const std::lock_guard lock(reporting);
            if (report.waiting)
                report.waiting(elapsed, remaining);
        };
        waitForReturns(*discovery, awaited, control.abandon, waiting, [&](std::size_t k, const Return& back) {
            const std::size_t i = awaitedIndex[k];
            out[i].seenAt = back.seen.ip.trimmed();
            // Heard at its old address only: it never took the new one.
            if (out[i].seenAt == cameras[i].ip.trimmed() && out[i].seenAt != addresses[i].trimmed()) {
                out[i].restarted = false;
                if (back.outcome == Return::Outcome::Back) {
                    finish(i, results::SilentKept);
                    return;
                }
            }
            switch (back.outcome) {
            case Return::Outcome::Back: {
                stage(i, BatchStage::Checking);
                const QStringList differ = readBack(*checker, cameras[i].mac,
                                                    writtenTo(cameras[i], addresses[i], settings), back.seen);
                finish(i, differ.isEmpty() ? results::Ok
                                           : results::OtherSettings + differ.join(QStringLiteral(", ")));
                break;
            }
            case Return::Outcome::TimedOut:
                // A camera seen elsewhere is named there; a silent one never seen gets both its
                // addresses; any other gets the bare text.
                if (!out[i].seenAt.isEmpty())
                    finish(i, results::DidNotComeBack + tr("; it answers at %1").arg(out[i].seenAt));
                else if (silent[i])
                    finish(i, results::DidNotComeBack +
                                  tr("; it stopped answering while it was written: look for it at %1 and %2")
                                      .arg(addresses[i], cameras[i].ip));
                else
                    finish(i, results::DidNotComeBack);
                break;
            // Cancelled comes only from control.abandon ending the wait.
            case Return::Outcome::Cancelled:
                finish(i, results::Unverified);
                break;
            }
        });
    } catch (const std::exception& error) {
        // Only awaited cameras still without a result get this text; those the wait had already
        // settled keep theirs.
        for (std::size_t i : awaitedIndex)
            if (out[i].result.isEmpty())
                finish(i, results::Failed + tr("the camera restarted, but waiting for it could not run: %1")
                                                .arg(QString::fromStdString(error.what())));
    }
    return out;
}

} // namespace lumen::tasks

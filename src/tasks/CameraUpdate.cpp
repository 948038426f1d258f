#include "tasks/CameraUpdate.h"

#include "camera/CameraError.h"
#include "tasks/Text.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtGlobal>
#include <thread>

namespace lumen::tasks {

namespace {

namespace wire = camera::wire;
using camera::FirmwareStatusReply;
using State = wire::FirmwareState;
using Outcome = wire::UpdateOutcome;

// Offers in one run: each resumes where the transfer before it stopped.
constexpr int MaxOffers = 12;
// An offer the camera answers Busy (its own transfer still draining, say) is made again this often.
constexpr int MaxBusyOffers = 20;
// Confirmations sent while the camera still says its image is on trial.
constexpr int MaxConfirmations = 5;
// A camera receiving whose offset has not moved for this long has lost the connection: offer again.
constexpr std::chrono::milliseconds StalledReceiving{15000};
constexpr qint64 ProgressEveryMs = 100;

QString mib(std::uint64_t bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

class Update {
public:
    Update(camera::CameraAccess& cam, const UpdateCamera& camera, const UpdateImage& image,
           const UpdateSettings& settings, const std::atomic<bool>& cancel, const StageReport& report)
        : cam_(cam), camera_(camera), image_(image), settings_(settings), cancel_(cancel), report_(report) {
        result_.mac = camera.mac;
        result_.model = camera.model;
        result_.ip = camera.ip;
    }

    UpdateResult run() {
        try {
            return follow();
        } catch (const camera::CameraError& error) {
            return failed(error.description());
        } catch (const std::exception& error) {
            // Not the user's text: kept for whoever looks into it, the generic sentence shown.
            qWarning("A firmware update ended with an error: %s", error.what());
            return failed(tr("the program could not talk to this camera about its firmware"));
        }
    }

private:
    UpdateResult follow() {
        stage(UpdateStage::Checking);
        addressCamera();
        const auto first = readStatus();
        if (!first)
            return failed(tr("the camera did not answer; check that it is switched on and connected, then "
                             "run the update again"));
        result_.oldVersion = result_.newVersion = first->runningVersion;
        if (first->state == State::AwaitingConfirmation && first->runningVersion != image_.version())
            return ended(UpdateOutcome::Skipped,
                         tr("skipped: the camera has %1 on trial from another update; "
                            "run the update again once that has ended")
                             .arg(first->runningVersion));
        if (first->state == State::Idle || first->state == State::Receiving) {
            if (const QString why = skipReason(image_, camera_.model, first->runningVersion, settings_);
                !why.isEmpty())
                return ended(UpdateOutcome::Skipped, tr("skipped: %1").arg(why));
            if (auto end = offerAndSend())
                return *end;
        } else {
            offered_ = true; // an update of this image under way from an earlier run: this run ends it
        }
        deadline_.setRemainingTime(settings_.comeBackLimit);
        for (;;) {
            std::this_thread::sleep_for(settings_.pollInterval);
            const auto status = readStatus();
            if (!status) {
                stage(UpdateStage::Restarting);
                if (deadline_.hasExpired())
                    return ended(UpdateOutcome::DidNotComeBack, tr("did not come back"));
                continue;
            }
            result_.newVersion = status->runningVersion;
            if (auto end = onStatus(*status))
                return *end;
        }
    }

    // What a status read means for the update: its end, or nothing while it goes on.
    std::optional<UpdateResult> onStatus(const FirmwareStatusReply& status) {
        switch (status.state) {
        case State::Receiving:
            return onReceiving(status);
        case State::Verifying:
        case State::InstalledPendingReboot:
            stage(UpdateStage::Installing);
            break;
        case State::AwaitingConfirmation:
            return confirm(status);
        case State::Idle:
            // LastOutcome speaks of this run's update only once the camera took this run's offer.
            if (auto end = offered_ ? verdictWhenIdle(status) : std::nullopt)
                return end;
            return offerAndSend(); // a power cut left the image in part or whole: the offer resumes
        }
        if (deadline_.hasExpired())
            return ended(UpdateOutcome::DidNotComeBack, tr("did not come back"));
        return std::nullopt;
    }

    std::optional<UpdateResult> onReceiving(const FirmwareStatusReply& status) {
        stage(UpdateStage::Sending, status.offset);
        if (status.offset != lastOffset_ || !stalled_.isValid()) {
            lastOffset_ = status.offset;
            stalled_.start();
            deadline_.setRemainingTime(settings_.comeBackLimit);
            return std::nullopt;
        }
        if (cancel_.load())
            return cancelled(status.offset);
        if (stalled_.elapsed() < StalledReceiving.count())
            return std::nullopt;
        stalled_.invalidate();
        return offerAndSend();
    }

    // Idle after the offer: the update ended one way or another, unless a power cut interrupted it.
    std::optional<UpdateResult> verdictWhenIdle(const FirmwareStatusReply& status) {
        switch (status.lastOutcome) {
        case Outcome::Confirmed:
            if (status.runningVersion == image_.version())
                return ended(UpdateOutcome::Updated,
                             tr("ok: %1 -> %2").arg(result_.oldVersion, status.runningVersion));
            return failed(tr("the camera says it kept the new firmware but runs %1, not %2: it was not "
                             "updated")
                              .arg(status.runningVersion, image_.version()));
        case Outcome::NotConfirmed:
        case Outcome::BootFailed:
            return ended(UpdateOutcome::RolledBack, tr("rolled back: still %1").arg(status.runningVersion));
        case Outcome::VerifyFailed:
            return failed(tr("the camera found the image damaged when it checked it and threw it away; "
                             "run the update again"));
        case Outcome::None:
            break;
        }
        if (status.otherSlot == wire::SlotState::Partial || status.otherSlot == wire::SlotState::Complete)
            return std::nullopt;
        return failed(tr("the camera dropped the image without installing it; run the update again"));
    }

    std::optional<UpdateResult> confirm(const FirmwareStatusReply& trial) {
        stage(UpdateStage::Confirming);
        // Only an image that runs is kept: a camera (or anything between) that claims the trial with
        // another version is left to go back to its old image by itself.
        if (trial.runningVersion != image_.version())
            return failed(tr("the camera restarted running %1, not %2, and was not updated")
                              .arg(trial.runningVersion, image_.version()));
        if (++confirmations_ > MaxConfirmations)
            return failed(tr("the camera did not take the confirmation; it returns to %1 by itself")
                              .arg(result_.oldVersion));
        try {
            cam_.ConfirmFirmware();
        } catch (const camera::CameraError& error) {
            if (!error.unanswered())
                throw;
        }
        return std::nullopt; // the next status read tells whether it kept the image
    }

    std::optional<UpdateResult> offerAndSend() {
        if (cancel_.load())
            return cancelled(held_);
        if (++offers_ > MaxOffers)
            return failed(tr("the transfer broke off %1 times, the last at %2 of %3 MiB; check the network "
                             "and run the update again: it resumes there")
                              .arg(MaxOffers)
                              .arg(mib(held_), mib(payloadSize())));
        stage(UpdateStage::Sending, held_);
        camera::FirmwareOfferReply offer;
        try {
            offer = cam_.OfferFirmware(image_.head());
        } catch (const camera::CameraError& error) {
            if (!error.unanswered())
                throw;
            return std::nullopt; // silent (a power cut?): the status reads wait for it to come back
        }
        if (offer.refusal) {
            if (*offer.refusal == wire::FirmwareRefusal::Busy && ++busyOffers_ < MaxBusyOffers)
                return std::nullopt;
            return ended(UpdateOutcome::Refused, tr("refused: %1").arg(camera::refusalText(*offer.refusal)));
        }
        held_ = offer.offset;
        offered_ = true;
        if (offer.ticket && sendPayload(*offer.ticket) == camera::TransferEnd::Stopped)
            return cancelled(held_);
        deadline_.setRemainingTime(settings_.comeBackLimit);
        return std::nullopt;
    }

    camera::TransferEnd sendPayload(const camera::FirmwareTicket& ticket) {
        return cam_.SendFirmware(ticket, image_.path, image_.header.payloadOffset, payloadSize(),
                                 [this, from = ticket.offset](std::uint64_t taken) {
                                     stage(UpdateStage::Sending, from + taken);
                                     return !cancel_.load();
                                 });
    }

    void addressCamera() {
        cam_.RemoteIP(camera_.ip);
        cam_.RemoteMAC(camera_.mac);
        if (!camera_.loginInfo.isEmpty())
            cam_.UseLoginInfo(0, camera_.loginInfo);
        cam_.LoginID(settings_.loginId);
        cam_.LoginPassword(settings_.password);
    }

    // Nothing while the camera does not answer (it restarts); a refusal of the login escapes.
    std::optional<FirmwareStatusReply> readStatus() {
        try {
            return cam_.FirmwareStatus();
        } catch (const camera::CameraError& error) {
            if (!error.unanswered())
                throw;
            return std::nullopt;
        }
    }

    void stage(UpdateStage stage, std::uint64_t held = 0) {
        if (stage == UpdateStage::Sending)
            held_ = std::max(held_, held);
        const bool moved = stage != stage_;
        if (!moved && (!sinceReport_.isValid() || sinceReport_.elapsed() < ProgressEveryMs))
            return;
        stage_ = stage;
        sinceReport_.start();
        if (report_)
            report_({stage, held_, payloadSize()});
    }

    UpdateResult cancelled(std::uint64_t held) {
        // The camera says how much it kept: more may have been on its way when the transfer stopped.
        try {
            if (const auto status = readStatus(); status && status->payloadSize == payloadSize())
                held = status->offset;
        } catch (const camera::CameraError&) {
            // A camera that does not say is reported with what was handed to it.
        }
        if (held == 0)
            return ended(UpdateOutcome::Skipped, tr("skipped: cancelled"));
        return ended(UpdateOutcome::Skipped, tr("skipped: cancelled at %1 of %2 MiB; the next update "
                                                "resumes there")
                                                 .arg(mib(held), mib(payloadSize())));
    }
    UpdateResult failed(const QString& what) {
        return ended(UpdateOutcome::Failed, tr("failed: %1").arg(what));
    }
    UpdateResult ended(UpdateOutcome outcome, const QString& text) {
        result_.outcome = outcome;
        result_.text = text;
        stage(UpdateStage::Done);
        return result_;
    }

    std::uint64_t payloadSize() const { return image_.header.manifest.payloadSize; }

    camera::CameraAccess& cam_;
    const UpdateCamera& camera_;
    const UpdateImage& image_;
    const UpdateSettings& settings_;
    const std::atomic<bool>& cancel_;
    const StageReport& report_;
    UpdateResult result_;
    UpdateStage stage_ = UpdateStage::Waiting;
    QElapsedTimer sinceReport_;
    std::uint64_t held_ = 0;
    int offers_ = 0, busyOffers_ = 0, confirmations_ = 0;
    bool offered_ = false; // the camera accepted an offer of this run
    QDeadlineTimer deadline_;
    std::uint64_t lastOffset_ = 0;
    QElapsedTimer stalled_;
};

} // namespace

UpdateResult updateCamera(camera::CameraAccess& cam, const UpdateCamera& camera, const UpdateImage& image,
                          const UpdateSettings& settings, const std::atomic<bool>& cancel,
                          const StageReport& report) {
    return Update(cam, camera, image, settings, cancel, report).run();
}

} // namespace lumen::tasks

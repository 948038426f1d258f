// FrmUpdateFirmware's run: Start checks what the run needs and hands the checked cameras to
// tasks::updateFirmware on the window's runner; the reports come back as the rows' stages and
// results, the overall bar and the time the transfers still take.

#include "app/FrmUpdateFirmware.h"
#include "app/LastAdminID.h"
#include "app/UpdateRows.h"
#include "app/WizardState.h"

#include <algorithm>
#include <utility>

namespace lumen::app {

void FrmUpdateFirmware::CmdStart_Click() {
    if (!image_)
        return;
    if (TxtLoginID->text().isEmpty()) {
        reject(*TxtLoginID, tr("Enter the login ID of the cameras' administrator, then click Start."));
        return;
    }
    std::vector<int> checked;
    for (int index : ChkCamera.indices())
        if (ChkCamera(index).value() == 1)
            checked.push_back(index);
    if (checked.empty()) {
        MsgBox(tr("No camera is checked. Check the cameras to update, then click Start."),
               forms::msgbox::Exclamation, QString::fromLatin1(kMsgTitle));
        return;
    }
    tasks::UpdateSettings settings;
    settings.loginId = TxtLoginID->text();
    settings.password = TxtPassword->text();
    // A checked camera whose version was not known yet may turn out to run the image already: it is
    // skipped with that reason rather than sent the image and restarted for nothing. Allowing an older
    // version asks for the image whatever the camera runs.
    settings.allowDowngrade = ChkAllowOlder->value() == 1;
    settings.onlyOlder = !settings.allowDowngrade;
    settings.parallel = SpnParallel->value();
    startRun(checked, settings);
}

void FrmUpdateFirmware::startRun(const std::vector<int>& rows, const tasks::UpdateSettings& settings) {
    runRows_ = rows;
    std::vector<tasks::UpdateCamera> cameras;
    for (int index : runRows_)
        cameras.push_back(tasks::updateCameraOf(cameras_[static_cast<std::size_t>(index)]));
    for (int index : ChkCamera.indices()) {
        LblResult(index).setText(QString());
        LblResult(index).setToolTip(QString());
        clearBar(PrgCamera(index));
    }
    results_.assign(runRows_.size(), tasks::UpdateResult{});
    saved_ = false;
    estimate_.start(runRows_.size(), image_->header.manifest.payloadSize);
    runClock_.start();
    PrgOverall->setRange(0, 100 * static_cast<int>(runRows_.size()));
    PrgOverall->setValue(0);
    LblRemaining->setText(tr("Logging in to the cameras and reading what they run…"));
    control_ = std::make_shared<tasks::UpdateControl>();
    // Before the start: a runner that runs the work inline has ended it when start() returns.
    setRunning(true);
    run_.start(
        [this, cameras = std::move(cameras), image = *image_, settings,
         control = control_](tasks::Worker& worker) {
            // A transfer reports every block it sends: only what changes a row's text reaches the window.
            std::vector<QString> shown(cameras.size());
            tasks::UpdateReport report;
            report.progress = [&](std::size_t camera, const tasks::UpdateProgress& progress) {
                const QString text = stageText(progress);
                if (camera >= shown.size() || std::exchange(shown[camera], text) == text)
                    return;
                worker.report([this, camera, progress] { progressed(camera, progress); });
            };
            report.finished = [&](std::size_t camera, const tasks::UpdateResult& result) {
                worker.report([this, camera, result] { finishedCamera(camera, result); });
            };
            const std::vector<tasks::UpdateResult> results =
                tasks::updateFirmware(worker.cameras(), cameras, image, settings, *control, report);
            worker.report([this, results] { runEnded(results); });
        },
        [this](std::exception_ptr failure) {
            if (failure)
                runFailed(failure);
        });
}

void FrmUpdateFirmware::progressed(std::size_t camera, const tasks::UpdateProgress& progress) {
    if (camera >= runRows_.size())
        return;
    showStage(PrgCamera(runRows_[camera]), progress);
    if (progress.stage == tasks::UpdateStage::Sending)
        estimate_.held(camera, progress.bytesHeld, runClock_.elapsed());
    else if (progress.stage > tasks::UpdateStage::Sending)
        estimate_.done(camera);
    showOverallProgress();
}

void FrmUpdateFirmware::finishedCamera(std::size_t camera, const tasks::UpdateResult& result) {
    if (camera >= runRows_.size())
        return;
    results_[camera] = result;
    estimate_.done(camera);
    const int index = runRows_[camera];
    showUpdateResult(PrgCamera(index), result);
    LblResult(index).setText(result.text);
    LblResult(index).setToolTip(result.text);
    // What the camera was last read to run, new or old.
    const QString running = result.newVersion.isEmpty() ? result.oldVersion : result.newVersion;
    if (!running.isEmpty()) {
        running_[static_cast<std::size_t>(index)] = running;
        LblRunning(index).setText(running);
    }
    showOverallProgress();
}

void FrmUpdateFirmware::showOverallProgress() {
    int sum = 0;
    for (int index : runRows_)
        sum += PrgCamera(index).value();
    PrgOverall->setValue(sum);
    if (control_->cancel)
        return;
    const auto busy = std::count_if(runRows_.begin(), runRows_.end(),
                                    [this](int index) { return LblResult(index).text().isEmpty(); });
    if (estimate_.bytesLeft() == 0) {
        LblRemaining->setText(
            tr("Every image is sent. Waiting for %1 cameras to install it, restart and be confirmed…")
                .arg(busy));
        return;
    }
    const std::optional<std::int64_t> seconds = estimate_.secondsLeft(runClock_.elapsed());
    LblRemaining->setText(seconds ? tr("Sending the image: about %1 s left for the transfers, then the "
                                       "cameras install it and restart.")
                                        .arg(*seconds)
                                  : tr("Sending the image to the cameras…"));
}

void FrmUpdateFirmware::runEnded(const std::vector<tasks::UpdateResult>& results) {
    for (std::size_t camera = 0; camera < results.size() && camera < runRows_.size(); ++camera)
        if (results_[camera].text.isEmpty())
            finishedCamera(camera, results[camera]);
    results_ = results;
    setRunning(false);
    const auto updated =
        std::count_if(results_.begin(), results_.end(), [](const auto& r) { return r.ok(); });
    if (updated > 0)
        rememberAdminID(services(), TxtLoginID->text());
    // The next Start retries what did not take: the cameras of the run now known to run the image are
    // unchecked; the rows left out of it keep the user's choice.
    for (int index : runRows_) {
        const auto camera = static_cast<std::size_t>(index);
        ChkCamera(index).setValue(preChecked(*image_, cameras_[camera].model, running_[camera]) ? 1 : 0);
    }
    const QString summary = control_->cancel
                                ? tr("The update was cancelled. %1 of %2 cameras run the new image, "
                                     "confirmed; click Start to resume the others, or Save… to keep "
                                     "the report.")
                                : tr("%1 of %2 cameras run the new image, confirmed. Click Save… to "
                                     "keep the report.");
    LblRemaining->setText(summary.arg(updated).arg(results_.size()));
}

void FrmUpdateFirmware::runFailed(std::exception_ptr failure) {
    results_.clear();
    setRunning(false);
    LblRemaining->setText(QString());
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        MsgBox(tr("The update could not run: %1").arg(QString::fromStdString(error.what())),
               forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
    }
}

void FrmUpdateFirmware::CmdCancel_Click() {
    control_->cancel = true;
    CmdCancel->setEnabled(false);
    LblRemaining->setText(tr("Cancelling: no camera is started any more. The transfers under way stop where "
                             "the next run resumes them; the cameras already installing are followed until "
                             "they are back."));
}

} // namespace lumen::app

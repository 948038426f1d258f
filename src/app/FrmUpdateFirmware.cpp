/*
 * Loads the window and handles choosing the image, checking it, closing and saving. Form_Load
 * reads the trusted keys from the settings, takes the main window's camera list and builds the
 * rows. Choose… hands the path to checkImage, which hashes the image on check_ and returns through
 * imageChecked; that shows the image and pre-checks the rows. setRunning recomputes the controls
 * from run_, check_, image_, cameras_ and results_, so it follows every change to them. control_
 * is shared with the run, and its cancel flag is how both the destructor and Cancel stop the run.
 */
#include "app/FrmUpdateFirmware.h"

#include "app/FrmMain.h"
#include "app/LastAdminID.h"
#include "app/UpdateRows.h"
#include "app/WizardState.h"
#include "tasks/CameraList.h"
#include "tasks/Csv.h"

namespace lumen::app {

// Unloaded during a run (the program ends): no camera is started any more and the transfers stop;
// nothing more of the run reaches the window.
FrmUpdateFirmware::~FrmUpdateFirmware() {
    // The running work holds its own copy of the shared control, so the flag it reads outlives
    // this window.
    control_->cancel = true;
}

void FrmUpdateFirmware::Form_Load() {
    // The settings value yields the usable keys and a list of the entries that could not be used.
    // Only the keys are kept for checking images.
    const firmware::SettingsKeys found =
        firmware::trustedKeysFromSettings(services().settings->value(firmware::TrustedKeysSetting));
    keys_ = found.keys;
    if (!found.problems.isEmpty())
        LblKeyProblems->setText(tr("The settings file's trusted keys have entries that are not used: %1")
                                    .arg(found.problems.join(QLatin1Char(' '))));
    // The label is hidden when every entry was used, so no empty warning line is left.
    LblKeyProblems->setVisible(!found.problems.isEmpty());

    // The cameras are read once, at load. running_ gets an empty version for each camera, meaning
    // unknown, at the same index as the camera's row.
    cameras_ = tasks::listedCameras(*app().form<FrmMain>().cam);
    running_.assign(cameras_.size(), QString());
    addRows();
    // The login box starts with the last admin ID that was accepted.
    TxtLoginID->setText(lastAcceptedAdminID(services()));
    LblRemaining->setText(cameras_.empty()
                              ? tr("The last search found no camera. Click Search on the main "
                                   "window, then open this window again.")
                              : tr("Click Choose… to pick the firmware image, enter the cameras' "
                                   "login, check the cameras to update, then click Start."));
    // No image has been chosen yet, so this leaves Start disabled.
    setRunning(false);
}

// Every control is derived from the current state. For example, with no run, no check under way,
// an image and three cameras, Start is enabled; Save… also needs at least one result.
void FrmUpdateFirmware::setRunning(bool running) {
    CmdChoose->setEnabled(!running && !checkingImage());
    CmdStart->setEnabled(!running && !checkingImage() && image_ && !cameras_.empty());
    CmdCancel->setEnabled(running);
    CmdSave->setEnabled(!running && !results_.empty());
    // The run copied the login at Start, so the boxes stay readable but cannot change during it.
    TxtLoginID->setReadOnly(running);
    TxtPassword->setReadOnly(running);
    SpnParallel->setEnabled(!running);
    ChkAllowOlder->setEnabled(!running);
    for (int index : ChkCamera.indices())
        ChkCamera(index).setEnabled(!running);
}

// Shows the message as critical, then puts the focus back in the box and selects its text.
void FrmUpdateFirmware::reject(forms::TextBox& field, const QString& message) {
    MsgBox(message, forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
    field.setFocus();
    selectFocusedText();
}

void FrmUpdateFirmware::CmdChoose_Click() {
    const QString path = services().files->openFileName(tr("Choose a firmware image"),
                                                        tr("Firmware images (*.img);;All files (*)"));
    // An empty path leaves the current image and its check as they are.
    if (!path.isEmpty())
        checkImage(path);
}

// Hashing a payload of many megabytes would freeze the window: the check runs on the runner, and
// until it has ended no image is chosen.
void FrmUpdateFirmware::checkImage(const QString& path) {
    // The old image is dropped first, so Start stays disabled until this check reports back.
    image_.reset();
    TxtImage->setText(path);
    showImage();
    showImageProblem(tr("Checking the image's signature and payload…"));
    check_.start(
        [this, path, keys = keys_](tasks::Worker& worker) {
            // prepareImage runs inside the work. Its result travels in the report, which calls
            // imageChecked on the window's thread.
            worker.report([this, prepared = tasks::prepareImage(path, keys)] { imageChecked(prepared); });
        },
        [this](std::exception_ptr failure) {
            // Runs as the check ends, whether or not it failed, so Choose… and Start are
            // re-evaluated.
            setRunning(false);
            if (!failure)
                return;
            showImageProblem(tr("The image could not be checked. Choose it again."));
            std::rethrow_exception(failure);
        });
    // Once the check has started, checkingImage() is true, so Choose… and Start stay off until it
    // ends.
    setRunning(false);
}

void FrmUpdateFirmware::imageChecked(const tasks::PreparedImage& prepared) {
    // A refused image leaves image_ empty and prepared.problem holds the reason; an empty problem
    // hides the label.
    image_ = prepared.image;
    showImage();
    showImageProblem(prepared.problem);
    preCheckRows();
}

void FrmUpdateFirmware::showImageProblem(const QString& problem) {
    LblImageProblem->setText(problem);
    LblImageProblem->setVisible(!problem.isEmpty());
}

void FrmUpdateFirmware::showImage() {
    if (!image_) {
        for (forms::Label* label : {LblModels, LblImageVersion, LblSigner})
            label->setText(QString());
        return;
    }
    const firmware::Manifest& manifest = image_->header.manifest;
    LblModels->setText(manifest.models.join(QStringLiteral(", ")));
    LblImageVersion->setText(manifest.version);
    // prepareImage took the image only from a trusted signer.
    const firmware::TrustedKey* signer = keys_.find(manifest.signer);
    // A signer not found among the keys leaves the label empty.
    LblSigner->setText(signer ? signer->name : QString());
}

// A refused image checks nothing: only a checked image decides which cameras need it.
void FrmUpdateFirmware::preCheckRows() {
    // Each box follows preChecked on the camera's model and its last read version. With no image,
    // every box is cleared.
    for (int index : ChkCamera.indices()) {
        const auto camera = static_cast<std::size_t>(index);
        ChkCamera(index).setValue(
            image_ && preChecked(*image_, cameras_[camera].model, running_[camera]) ? 1 : 0);
    }
}

// The close box takes the same path as Close.
void FrmUpdateFirmware::CloseBox_Click() {
    CmdClose_Click();
}

// Closing never loses a run or its report unasked: during a run it offers to stop it (the window
// stays until the cameras installing have come back), after one it offers to keep the unsaved report.
void FrmUpdateFirmware::CmdClose_Click() {
    const QString title = QString::fromLatin1(kMsgTitle);
    if (running()) {
        // After Cancel, a second close only explains the wait; the window stays until the run has
        // ended.
        if (control_->cancel) {
            MsgBox(tr("The update is stopping. The cameras already installing the image are followed until "
                      "they are back; close the window once the run has ended."),
                   forms::msgbox::Information, title);
            return;
        }
        // Yes takes the Cancel path; with either answer, the window stays open.
        if (MsgBox(tr("The cameras are being updated. Stop the update? No camera is started any more, the "
                      "transfers under way stop where the next run resumes them, and the cameras already "
                      "installing are followed to the end; the window stays open with the results."),
                   forms::msgbox::YesNo + forms::msgbox::Question, title) == forms::msgbox::AnswerYes)
            CmdCancel_Click();
        return;
    }
    // Only a non-empty, unsaved report asks first, and any answer but OK keeps the window open.
    if (!results_.empty() && !saved_ &&
        MsgBox(tr("The report of this update has not been saved. Click OK to close the window without it, "
                  "or Cancel to keep it open and click Save… first."),
               forms::msgbox::OkCancel + forms::msgbox::Question, title) != forms::msgbox::AnswerOk)
        return;
    app().unload(QString::fromLatin1(Name));
}

void FrmUpdateFirmware::CmdSave_Click() {
    // An empty path returns at once and leaves saved_ as it was.
    const QString path = services().files->saveFileName(
        tr("Save the update report"), QStringLiteral("firmware-update.csv"), tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // saveFile returns an error text, which is empty on success. On a failure the report stays
    // unsaved, so closing still asks.
    if (const QString failed = tasks::saveFile(path, tasks::updateCsv(results_)); !failed.isEmpty()) {
        MsgBox(failed, forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
        return;
    }
    // Marks the report as saved until the next run resets the flag at Start.
    saved_ = true;
}

} // namespace lumen::app

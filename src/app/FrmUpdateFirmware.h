#pragma once
// Brings cameras of the last search to one signed firmware image (tasks/FirmwareUpdate.h). Choose…
// picks the image, which is checked on the window's runner (its payload is hashed): the manifest's
// models, version and signer are shown, or the reason it is refused, and then nothing can start. The
// trusted keys are the maker's and the settings file's; an entry there that is no key is shown too.
// A row per camera: check box, address, model, the version it runs (— until a run has read it),
// its stage and result. The cameras of the image's models not known to run its version or a newer
// one start checked. Start updates the checked ones that turn out to run an older version (any
// version, with Allow an older version), at most the spin box's number at once; the window shows
// the overall progress and the time the transfers still take. Cancel starts no more cameras and
// stops the transfers where the next run resumes them; Save… writes the report as CSV. Closing asks
// first during a run (and then only stops it) and while the report is unsaved.
//
// The run is tasks::updateFirmware on the window's runner (forms/WindowWork.h); its reports reach
// the window on its own thread. Unloaded during a run (the program ends), the window stops it.

#include "app/TransferEstimate.h"
#include "firmware/TrustedKeys.h"
#include "forms/CheckBox.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"
#include "tasks/FirmwareUpdate.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QSpinBox>
#include <memory>
#include <optional>

namespace lumen::app {

class FrmUpdateFirmware final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmUpdateFirmware";
    explicit FrmUpdateFirmware(forms::FormApplication& app);
    ~FrmUpdateFirmware() override;

    void Form_Load() override;
    void CloseBox_Click() override;
    bool running() const { return run_.running(); }
    bool checkingImage() const { return check_.running(); }

    // The image.
    forms::TextBox* TxtImage;
    forms::CommandButton* CmdChoose;
    forms::Label* LblModels;
    forms::Label* LblImageVersion;
    forms::Label* LblSigner;
    forms::Label* LblImageProblem;
    forms::Label* LblKeyProblems;

    // One row per camera of the last search, by its index in the list.
    forms::ControlArray<forms::CheckBox> ChkCamera{QStringLiteral("ChkCamera")};
    forms::ControlArray<forms::Label> LblAddress{QStringLiteral("LblAddress")};
    forms::ControlArray<forms::Label> LblModel{QStringLiteral("LblModel")};
    forms::ControlArray<forms::Label> LblRunning{QStringLiteral("LblRunning")};
    forms::ControlArray<QProgressBar> PrgCamera{QStringLiteral("PrgCamera")};
    forms::ControlArray<forms::Label> LblResult{QStringLiteral("LblResult")};

    forms::TextBox* TxtLoginID;
    forms::TextBox* TxtPassword;
    QSpinBox* SpnParallel;
    forms::CheckBox* ChkAllowOlder;
    QProgressBar* PrgOverall;
    forms::Label* LblRemaining;
    forms::CommandButton* CmdStart;
    forms::CommandButton* CmdCancel;
    forms::CommandButton* CmdSave;
    forms::CommandButton* CmdClose;

private:
    void CmdChoose_Click();
    void CmdStart_Click();
    void CmdCancel_Click();
    void CmdSave_Click();
    void CmdClose_Click();
    // The rows of cameras_, under their headings (FrmUpdateFirmwareLayout.cpp, with the constructor).
    void addRows();
    void addRow(int index, const camera::FoundDevice& camera);
    void setRunning(bool running);
    void reject(forms::TextBox& field, const QString& message);
    // The image's check, on check_.
    void checkImage(const QString& path);
    void imageChecked(const tasks::PreparedImage& prepared);
    void showImage();
    void showImageProblem(const QString& problem);
    void preCheckRows();
    // The run (FrmUpdateFirmwareRun.cpp), on run_; its reports, on the user-interface thread.
    void startRun(const std::vector<int>& rows, const tasks::UpdateSettings& settings);
    void progressed(std::size_t camera, const tasks::UpdateProgress& progress);
    void finishedCamera(std::size_t camera, const tasks::UpdateResult& result);
    void showOverallProgress();
    void runEnded(const std::vector<tasks::UpdateResult>& results);
    void runFailed(std::exception_ptr failure);

    firmware::TrustedKeys keys_;
    std::optional<tasks::UpdateImage> image_;
    std::vector<camera::FoundDevice> cameras_;
    std::vector<QString> running_; // the version each listed camera runs, as last read ("" unknown)
    QWidget* rows_ = nullptr;
    std::vector<int> runRows_; // the rows of the cameras in the run, in list order
    std::vector<tasks::UpdateResult> results_;
    bool saved_ = false;
    TransferEstimate estimate_;
    QElapsedTimer runClock_;
    std::shared_ptr<tasks::UpdateControl> control_ = std::make_shared<tasks::UpdateControl>();
    forms::WindowWork check_{*this};
    forms::WindowWork run_{*this};
};

} // namespace lumen::app

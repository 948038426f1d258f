#pragma once
// Gives many cameras of the last search new addresses in one run (tasks/BatchAssign.h): a row per
// camera with a check box (the unassigned ones checked at first), the first address, mask, gateway
// and DNS servers (the address page's rules; a blank gateway or DNS box leaves each camera's own
// setting), one administrator ID (starting with the last one a camera accepted) and password.
// Assign plans every address first (saying so, with no camera touched, when the subnet runs out),
// then writes and restarts the cameras and waits for each at its new address; each row shows its
// progress and result (a failed camera's bar in the warning colour), the window the overall
// progress and the time left. Cancel lets the cameras in hand finish and skips the rest; Save…
// writes the results as CSV. Closing asks first during a run (and then only stops it) and while
// the results are unsaved. The main window's list is searched again when a run has changed cameras.
//
// The run itself is tasks::runAssignment (AssignRun.h), on the window's runner (forms/WindowWork.h):
// its reports reach the window on its own thread. The window never waits for the run; unloaded
// during one (the program ends), it asks the run to stop at once.

#include "app/AssignFieldCheck.h"
#include "forms/CheckBox.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"
#include "regex/RegExpr.h"
#include "tasks/AddressRules.h"
#include "tasks/AssignRun.h"
#include "tasks/CameraList.h"

#include <QProgressBar>
#include <memory>

namespace lumen::app {

class FrmAssignAddresses final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmAssignAddresses";
    explicit FrmAssignAddresses(forms::FormApplication& app);
    ~FrmAssignAddresses() override;

    void Form_Load() override;
    void CloseBox_Click() override;
    bool running() const { return run_.running(); }

    // One row per camera of the last search, by its index in the list.
    forms::ControlArray<forms::CheckBox> ChkCamera{QStringLiteral("ChkCamera")};
    forms::ControlArray<forms::Label> LblCurrentIP{QStringLiteral("LblCurrentIP")};
    forms::ControlArray<forms::Label> LblModel{QStringLiteral("LblModel")};
    forms::ControlArray<forms::Label> LblAssigned{QStringLiteral("LblAssigned")};
    forms::ControlArray<forms::Label> LblNewIP{QStringLiteral("LblNewIP")};
    forms::ControlArray<QProgressBar> PrgCamera{QStringLiteral("PrgCamera")};
    forms::ControlArray<forms::Label> LblResult{QStringLiteral("LblResult")};

    forms::TextBox* TxtFirstAddress;
    forms::TextBox* TxtSubnetMask;
    forms::TextBox* TxtGateway;
    forms::TextBox* TxtDNS1;
    forms::TextBox* TxtDNS2;
    forms::TextBox* TxtAdminID;
    forms::TextBox* TxtPassword;
    forms::Label* LblBlankKept;
    QProgressBar* PrgOverall;
    forms::Label* LblRemaining;
    forms::CommandButton* CmdAssign;
    forms::CommandButton* CmdCancel;
    forms::CommandButton* CmdSave;
    forms::CommandButton* CmdClose;

private:
    void CmdAssign_Click();
    void CmdCancel_Click();
    void CmdSave_Click();
    void CmdClose_Click();
    void reject(forms::TextBox& field, const QString& message);
    void addRow(int index, const camera::FoundDevice& camera);
    void setRunning(bool running);
    // What Assign hands the run: the checked cameras, the listed cameras' addresses, the fields.
    tasks::AssignRequest request(const AssignInput& input) const;
    void startRun(tasks::AssignRequest request);
    // The run's reports, on the user-interface thread.
    void planned(const tasks::AddressPlan& plan, uint32_t first);
    void stageReached(std::size_t row, tasks::BatchStage stage);
    void showOverallProgress();
    void waiting(qint64 remainingMs);
    void finishedCamera(std::size_t row, const tasks::CameraResult& result);
    void runEnded(const QString& problem);

    regex::RegExprEngine engine_;
    tasks::AddressRules rules_{engine_};
    std::vector<camera::FoundDevice> cameras_;
    QWidget* rows_ = nullptr;
    std::vector<int> runRows_; // the rows of the cameras in the run, in list order
    std::vector<tasks::CameraResult> results_;
    bool saved_ = false;
    bool touchesCameras_ = false; // the run's plan is made: cameras are being changed
    std::shared_ptr<tasks::BatchControl> control_ = std::make_shared<tasks::BatchControl>();
    forms::WindowWork run_{*this};
};

} // namespace lumen::app

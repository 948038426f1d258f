#pragma once
// Gives many cameras of the last search new addresses in one run (tasks/BatchAssign.h): a row per
// camera with a check box (the unassigned ones checked at first), the first address, mask, gateway
// and DNS servers (the address page's rules), one administrator ID and password. Assign plans every
// address first (saying so, with no camera touched, when the subnet runs out), then writes and
// restarts the cameras and waits for each at its new address; each row shows its progress and
// result, the window the overall progress and the time left. Cancel lets the cameras in hand finish
// and skips the rest; Save… writes the results as CSV.
//
// Threads: the camera work runs on a worker thread of its own (which starts more, one camera-access
// instance each); its reports reach the window as queued calls, dropped once the window is gone. The
// window never waits for the worker, except when it is destroyed during a run: it then asks the run
// to stop at once and joins it.

#include "forms/CheckBox.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "regex/RegExpr.h"
#include "tasks/AddressRules.h"
#include "tasks/BatchAssign.h"
#include "tasks/CameraList.h"

#include <QProgressBar>
#include <memory>
#include <thread>

namespace lumen::app {

class FrmAssignAddresses final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmAssignAddresses";
    explicit FrmAssignAddresses(forms::FormApplication& app);
    ~FrmAssignAddresses() override;

    void Form_Load() override;
    void CloseBox_Click() override;
    bool running() const { return worker_.joinable() && !finished_; }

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
    QProgressBar* PrgOverall;
    forms::Label* LblRemaining;
    forms::CommandButton* CmdAssign;
    forms::CommandButton* CmdCancel;
    forms::CommandButton* CmdSave;
    forms::CommandButton* CmdClose;

private:
    struct Run; // what the worker needs, copied from the window when Assign is clicked

    void CmdAssign_Click();
    void CmdCancel_Click();
    void CmdSave_Click();
    void CmdClose_Click();
    void reject(forms::TextBox& field, const QString& message);
    void addRow(int index, const camera::FoundDevice& camera);
    void setRunning(bool running);
    // The worker's reports, on the user-interface thread.
    void planned(const std::vector<QString>& addresses);
    void stageReached(std::size_t row, tasks::BatchStage stage);
    void waiting(qint64 remainingMs);
    void finishedCamera(std::size_t row, const tasks::CameraResult& result);
    void runEnded(const QString& problem);
    static void work(const std::shared_ptr<Run>& run, FrmAssignAddresses* window);

    regex::RegExprEngine engine_;
    tasks::AddressRules rules_{engine_};
    std::vector<camera::FoundDevice> cameras_;
    QWidget* rows_ = nullptr;
    std::vector<int> runRows_; // the rows of the cameras in the run, in list order
    std::vector<tasks::CameraResult> results_;
    std::size_t done_ = 0;
    std::shared_ptr<tasks::BatchControl> control_;
    std::thread worker_;
    bool finished_ = false;
};

} // namespace lumen::app

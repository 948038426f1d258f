/*
 * Builds the Assign Addresses window and drives one batch run at a time from it. Form_Load fills a
 * row per camera of the last search. Assign checks the boxes through checkAssignBoxes, stores the
 * checked rows in runRows_ and hands a request to runAssignment on the window's runner. The run's
 * reports come back through worker.report as planned, stageReached, waiting and finishedCamera,
 * and end in runEnded. Each report is keyed by its position in the run, which runRows_ maps to a
 * list index. results_, saved_ and touchesCameras_ carry the run's state between these calls, and
 * control_ holds the flags that Cancel sets and the run reads.
 */
#include "app/FrmAssignAddresses.h"

#include "app/AssignFieldCheck.h"
#include "app/AssignProgress.h"
#include "app/FormatMAC.h"
#include "app/FrmMain.h"
#include "app/JobButtonRow.h"
#include "app/LastAdminID.h"
#include "app/PasswordLength.h"
#include "app/WizardState.h"
#include "camera/Addresses.h"
#include "tasks/Csv.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace lumen::app {

namespace {

// Serves both as the window's outer margin and as the spacing between its sections.
constexpr int Margin = 12;
// Room for the longest result the batch gives ("came back with other settings: subnet mask, …"),
// wrapped over two lines.
constexpr int ResultWidth = 260;

// Makes the column titles of the camera grid, in the label's own font made bold.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Lays out the camera list, the address boxes, the progress row and the buttons. The camera list
// is filled later, in Form_Load.
FrmAssignAddresses::FrmAssignAddresses(forms::FormApplication& app)
    : Form(app, Name, tr("Assign Addresses")) {
    auto* camerasFrame =
        new forms::Frame(QStringLiteral("FraCameras"), tr("Cameras of the last search"), this);
    // rows_ gets its grid only in Form_Load. Because the scroll area resizes it, the rows fill the
    // frame's width.
    rows_ = new QWidget;
    auto* scroll = new QScrollArea(camerasFrame);
    scroll->setWidget(rows_);
    scroll->setWidgetResizable(true);
    auto* camerasLayout = new QVBoxLayout(camerasFrame);
    camerasLayout->addWidget(scroll);

    auto* fieldsFrame =
        new forms::Frame(QStringLiteral("FraAddresses"), tr("New addresses, in list order"), this);
    auto* fields = new QGridLayout(fieldsFrame);
    // Each label is named from its box, with the first three letters replaced by "Lbl", so
    // TxtGateway gives LblGateway. Field column c takes grid columns 2c and 2c+1, so three field
    // columns give six grid columns.
    const auto field = [&](const QString& name, const QString& caption, int row, int column) {
        auto* label = new forms::Label(QStringLiteral("Lbl") + name.mid(3), caption, fieldsFrame);
        auto* box = new forms::TextBox(name, fieldsFrame);
        label->setBuddy(box);
        fields->addWidget(label, row, column * 2);
        fields->addWidget(box, row, column * 2 + 1);
        return box;
    };
    TxtFirstAddress = field(QStringLiteral("TxtFirstAddress"), tr("First IP Address"), 0, 0);
    TxtSubnetMask = field(QStringLiteral("TxtSubnetMask"), tr("Subnet Mask"), 1, 0);
    TxtGateway = field(QStringLiteral("TxtGateway"), tr("Gateway"), 2, 0);
    TxtDNS1 = field(QStringLiteral("TxtDNS1"), tr("DNS 1"), 0, 1);
    TxtDNS2 = field(QStringLiteral("TxtDNS2"), tr("DNS 2"), 1, 1);
    TxtAdminID = field(QStringLiteral("TxtAdminID"), tr("Admin ID"), 0, 2);
    TxtPassword = field(QStringLiteral("TxtPassword"), tr("Password"), 1, 2);
    TxtPassword->setPasswordChar(QLatin1Char('*'));
    limitPasswordLength(*TxtPassword);
    LblBlankKept = new forms::Label(QStringLiteral("LblBlankKept"),
                                    tr("A blank DNS box leaves each camera's own server as it is; a blank "
                                       "gateway keeps each camera's own gateway."),
                                    fieldsFrame);
    LblBlankKept->setWordWrap(true);
    // The note sits in row 2 from grid column 2 across four columns: beside the gateway box and
    // under the DNS and login fields.
    fields->addWidget(LblBlankKept, 2, 2, 1, 4);

    PrgOverall = new QProgressBar(this);
    PrgOverall->setObjectName(QStringLiteral("PrgOverall"));
    PrgOverall->setValue(0);
    LblRemaining = new forms::Label(QStringLiteral("LblRemaining"), QString(), this);

    CmdAssign = new forms::CommandButton(QStringLiteral("CmdAssign"), tr("Assign"), this);
    CmdCancel = new forms::CommandButton(QStringLiteral("CmdCancel"), tr("Cancel"), this);
    CmdSave = new forms::CommandButton(QStringLiteral("CmdSave"), tr("Save…"), this);
    CmdClose = new forms::CommandButton(QStringLiteral("CmdClose"), tr("Close"), this);
    CmdAssign->onClick([this] { CmdAssign_Click(); });
    CmdCancel->onClick([this] { CmdCancel_Click(); });
    CmdSave->onClick([this] { CmdSave_Click(); });
    CmdClose->onClick([this] { CmdClose_Click(); });
    // The overall bar shares one row with the four buttons.
    QHBoxLayout* buttons = jobButtonRow(PrgOverall, {CmdAssign, CmdCancel, CmdSave, CmdClose});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Margin);
    layout->addWidget(camerasFrame, 1);
    layout->addWidget(fieldsFrame);
    layout->addWidget(LblRemaining);
    layout->addLayout(buttons);
    // The tab order follows the order in which checkAssignBoxes reads the boxes, and ends on
    // Assign.
    setTabOrder(TxtFirstAddress, TxtSubnetMask);
    setTabOrder(TxtSubnetMask, TxtGateway);
    setTabOrder(TxtGateway, TxtDNS1);
    setTabOrder(TxtDNS1, TxtDNS2);
    setTabOrder(TxtDNS2, TxtAdminID);
    setTabOrder(TxtAdminID, TxtPassword);
    setTabOrder(TxtPassword, CmdAssign);
    useFixedSize(980, 620);
    // cameras_ is still empty here, so Assign stays disabled until Form_Load has read the list.
    setRunning(false);
    CmdSave->setEnabled(false);
}

// Unloaded during a run (the program ends): the run stops as soon as the operations in hand return;
// nothing more of it reaches the window.
FrmAssignAddresses::~FrmAssignAddresses() {
    // The run's lambda holds its own copy of control_, so the run can still read these flags after
    // the window is gone.
    control_->cancel = true;
    control_->abandon = true;
}

void FrmAssignAddresses::Form_Load() {
    // Takes the cameras of the main window's last search. Their positions in cameras_ are the
    // indices used by every control array.
    cameras_ = tasks::listedCameras(*app().form<FrmMain>().cam);
    auto* grid = new QGridLayout(rows_);
    const QStringList titles = {tr("MAC Address"), tr("Current IP"), tr("Model"), tr("Assigned"),
                                tr("New IP"),      tr("Progress"),   tr("Result")};
    // Grid row 0 holds the titles, so the cameras start at row 1.
    for (int column = 0; column < titles.size(); ++column)
        grid->addWidget(heading(titles[column], rows_), 0, column);
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        addRow(static_cast<int>(i), cameras_[i]);
    // Column 6 (Result) takes the spare width, and the empty row after the last camera takes the
    // spare height. This keeps the rows packed at the top.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(static_cast<int>(cameras_.size()) + 1, 1);
    // The mask starts at 255.255.255.0. The admin ID starts at the one runEnded last remembered.
    TxtSubnetMask->setText(QStringLiteral("255.255.255.0"));
    TxtAdminID->setText(lastAcceptedAdminID(services()));
    LblRemaining->setText(cameras_.empty() ? tr("The last search found no camera. Click Search on the main "
                                                "window, then open this window again.")
                                           : tr("Check the cameras to assign, enter the addresses and the "
                                                "administrator login, then click Assign."));
    // With no camera listed, Assign stays disabled, in line with the message above.
    CmdAssign->setEnabled(!cameras_.empty());
}

void FrmAssignAddresses::addRow(int index, const camera::FoundDevice& camera) {
    auto* grid = static_cast<QGridLayout*>(rows_->layout());
    // Camera index i sits on grid row i+1, below the titles.
    const int row = index + 1;
    // The check box's caption is the formatted MAC, so the same control shows the camera and its
    // checked state.
    auto* check = ChkCamera.add(
        index, new forms::CheckBox(QString(), FormatMAC(camera::decimalMac(camera.mac)), rows_));
    // Cameras still at the factory address are the ones an installer assigns first.
    check->setValue(tasks::isAssigned(camera) ? 0 : 1);
    grid->addWidget(check, row, 0);
    grid->addWidget(LblCurrentIP.add(index, new forms::Label(QString(), camera.ip, rows_)), row, 1);
    grid->addWidget(LblModel.add(index, new forms::Label(QString(), camera.model, rows_)), row, 2);
    grid->addWidget(
        LblAssigned.add(index,
                        new forms::Label(QString(), tasks::isAssigned(camera) ? tr("ok") : QString(), rows_)),
        row, 3);
    grid->addWidget(LblNewIP.add(index, new forms::Label(QString(), QString(), rows_)), row, 4);
    auto* bar = PrgCamera.add(index, new QProgressBar(rows_));
    // The range 0..100 matches percentAt's values. showResult fills the bar to this maximum.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setMaximumWidth(120);
    grid->addWidget(bar, row, 5);
    auto* result = LblResult.add(index, new forms::Label(QString(), QString(), rows_));
    result->setWordWrap(true);
    result->setMinimumWidth(ResultWidth);
    grid->addWidget(result, row, 6);
}

// The title bar's close box asks the same questions as the Close button.
void FrmAssignAddresses::CloseBox_Click() {
    CmdClose_Click();
}

// Closing never loses a run or its results unasked: during a run it offers to stop it (the window
// stays until the cameras in hand have finished), after one it offers to keep the unsaved results.
void FrmAssignAddresses::CmdClose_Click() {
    const QString title = QString::fromLatin1(kMsgTitle);
    if (running()) {
        // cancel is already set, so the stop was asked for earlier. This only explains why the
        // window stays open.
        if (control_->cancel) {
            MsgBox(tr("The run is stopping. Close the window once the cameras already restarted have come "
                      "back; the line above the buttons shows how long that takes at most."),
                   forms::msgbox::Information, title);
            return;
        }
        // Yes only stops the run, the same as Cancel; the window stays open either way.
        if (MsgBox(tr("The cameras are being given their new addresses. Stop the run? The cameras being "
                      "written now are finished and checked, the others are skipped; the window stays open "
                      "with the results."),
                   forms::msgbox::YesNo + forms::msgbox::Question, title) == forms::msgbox::AnswerYes)
            CmdCancel_Click();
        return;
    }
    // It asks only when a run has left results that Save has not written since.
    if (!results_.empty() && !saved_ &&
        MsgBox(tr("The results of this run have not been saved. Click OK to close the window without them, "
                  "or Cancel to keep it open and click Save… first."),
               forms::msgbox::OkCancel + forms::msgbox::Question, title) != forms::msgbox::AnswerOk)
        return;
    app().unload(QString::fromLatin1(Name));
}

// Called by checkAssignBoxes for the first box that fails. It shows the message, then focuses the
// box and selects its text so the user can retype it.
void FrmAssignAddresses::reject(forms::TextBox& field, const QString& message) {
    MsgBox(message, forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
    field.setFocus();
    selectFocusedText();
}

// During a run the boxes and check boxes are locked, so the screen keeps showing what the request
// and runRows_ were built from. Save needs a finished run that has results.
void FrmAssignAddresses::setRunning(bool running) {
    CmdAssign->setEnabled(!running && !cameras_.empty());
    CmdCancel->setEnabled(running);
    CmdSave->setEnabled(!running && !results_.empty());
    for (forms::TextBox* box :
         {TxtFirstAddress, TxtSubnetMask, TxtGateway, TxtDNS1, TxtDNS2, TxtAdminID, TxtPassword})
        box->setReadOnly(running);
    for (int index : ChkCamera.indices())
        ChkCamera(index).setEnabled(!running);
}

void FrmAssignAddresses::CmdAssign_Click() {
    // Collects the checked rows in list order, each with its camera. checkAssignBoxes needs the
    // checked cameras, for example to test their own gateways when the gateway box is blank.
    std::vector<int> checked;
    std::vector<camera::FoundDevice> checkedCameras;
    for (int index : ChkCamera.indices())
        if (ChkCamera(index).value() == 1) {
            checked.push_back(index);
            checkedCameras.push_back(cameras_[static_cast<std::size_t>(index)]);
        }
    // Every box is checked, and every address chosen, before any camera is touched.
    const AssignBoxes boxes{*TxtFirstAddress, *TxtSubnetMask, *TxtGateway, *TxtDNS1,
                            *TxtDNS2,         *TxtAdminID,    *TxtPassword};
    const std::optional<AssignInput> input = checkAssignBoxes(
        boxes, rules_, [this](forms::TextBox& box, const QString& m) { reject(box, m); }, checkedCameras);
    if (!input)
        return;
    // The boxes are checked before this, so a box error is reported even when no camera is
    // checked.
    if (checked.empty()) {
        MsgBox(tr("No camera is checked. Check the cameras to give new addresses, then click Assign."),
               forms::msgbox::Exclamation, QString::fromLatin1(kMsgTitle));
        return;
    }
    // runRows_ must be set before the request is built, because request() reads it.
    runRows_ = std::move(checked);
    startRun(request(*input));
}

tasks::AssignRequest FrmAssignAddresses::request(const AssignInput& input) const {
    tasks::AssignRequest request;
    // The cameras are added in runRows_ order, so row i of the run is list index runRows_[i].
    for (int index : runRows_)
        request.cameras.push_back(tasks::batchCameraOf(cameras_[static_cast<std::size_t>(index)]));
    // held receives the current address of every listed camera, checked or not.
    for (const camera::FoundDevice& c : cameras_)
        request.held.push_back(c.ip);
    // These dereferences rely on checkAssignBoxes having accepted both texts as IPv4 addresses.
    request.first = *camera::parseIPv4(input.first);
    request.mask = *camera::parseIPv4(input.settings.mask);
    request.settings = input.settings;
    return request;
}

void FrmAssignAddresses::startRun(tasks::AssignRequest request) {
    // Every row is cleared, not only the checked ones, so no result from an earlier run stays
    // beside any camera.
    for (int index : ChkCamera.indices()) {
        LblNewIP(index).setText(QString());
        LblResult(index).setText(QString());
        LblResult(index).setToolTip(QString());
        resetBar(PrgCamera(index));
    }
    results_.clear();
    saved_ = false;
    // The overall bar counts 100 per camera in the run and shows the sum of the camera bars. With
    // three cameras the range is 0..300; one camera at Checking (90) and two at Writing (20) show
    // 130.
    PrgOverall->setRange(0, 100 * static_cast<int>(runRows_.size()));
    PrgOverall->setValue(0);
    LblRemaining->setText(tr("Checking which addresses are free…"));
    setRunning(true);
    // Each run gets a fresh control block, so a cancel left from the last run cannot stop this
    // one. The lambda captures its own copy.
    control_ = std::make_shared<tasks::BatchControl>();
    run_.start(
        [this, request = std::move(request), control = control_](tasks::Worker& worker) {
            tasks::AssignReport report;
            report.planned = [&](const tasks::AddressPlan& plan) {
                worker.report([this, plan, first = request.first] { planned(plan, first); });
            };
            report.batch.stage = [&](std::size_t i, tasks::BatchStage s) {
                worker.report([this, i, s] { stageReached(i, s); });
            };
            // Only the time left is shown; the first value is dropped.
            report.batch.waiting = [&](qint64, qint64 left) {
                worker.report([this, left] { waiting(left); });
            };
            report.batch.finished = [&](std::size_t i, const tasks::CameraResult& r) {
                worker.report([this, i, r] { finishedCamera(i, r); });
            };
            const tasks::AssignOutcome outcome =
                tasks::runAssignment(worker.cameras(), request, *control, report);
            // When the plan ran out, planned has already ended the run through runEnded, so no
            // second end is reported.
            if (!outcome.plan.ranOut)
                worker.report([this] { runEnded(QString()); });
        },
        [this](std::exception_ptr failure) {
            // A null failure means the run returned normally and its end has already been
            // reported. An exception ends the run with its message instead.
            if (!failure)
                return;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                runEnded(
                    tr("The cameras could not be assigned: %1").arg(QString::fromStdString(error.what())));
            }
        });
}

// first is passed in only for the message.
void FrmAssignAddresses::planned(const tasks::AddressPlan& plan, uint32_t first) {
    // The plan ran out, so the run ends with a message. touchesCameras_ stays false, so the main
    // window is never told that a batch happened.
    if (plan.ranOut) {
        runEnded(tr("The subnet has too few free addresses from %1 on for %2 cameras, so no camera "
                    "has been changed. Enter a lower first address or a wider subnet mask, or "
                    "check fewer cameras.")
                     .arg(camera::dottedIPv4(first))
                     .arg(runRows_.size()));
        return;
    }
    // From here on cameras change: the main window's list no longer says what they hold.
    touchesCameras_ = true;
    app().form<FrmMain>().batchStarted();
    // There is one result slot per planned address, filled by finishedCamera. A slot whose result
    // text is still empty marks a camera that has not finished.
    results_.resize(plan.addresses.size());
    // The check on both sizes keeps a plan of a different length from reading past runRows_.
    for (std::size_t i = 0; i < plan.addresses.size() && i < runRows_.size(); ++i)
        LblNewIP(runRows_[i]).setText(camera::dottedIPv4(plan.addresses[i]));
    LblRemaining->setText(tr("Writing the new addresses and restarting the cameras…"));
}

void FrmAssignAddresses::stageReached(std::size_t row, tasks::BatchStage stage) {
    // row is the camera's position in the run; runRows_ turns it into the list index of its
    // controls.
    PrgCamera(runRows_[row]).setValue(percentAt(stage));
    showOverallProgress();
}

void FrmAssignAddresses::showOverallProgress() {
    int sum = 0;
    for (int index : runRows_)
        sum += PrgCamera(index).value();
    PrgOverall->setValue(sum);
}

void FrmAssignAddresses::waiting(qint64 remainingMs) {
    // Rounds up to whole seconds: 1 ms and 1000 ms both show 1 s, while 1001 ms shows 2 s.
    const qint64 seconds = (remainingMs + 999) / 1000;
    // Until Cancel is clicked, the message is the plain countdown.
    if (!control_->cancel) {
        LblRemaining->setText(
            tr("Waiting for the cameras to come back at their new addresses: at most %1 s left.")
                .arg(seconds));
        return;
    }
    // The rows still without a result: the cameras restarted and not yet back.
    const auto restarted =
        std::count_if(results_.begin(), results_.end(), [](const auto& r) { return r.result.isEmpty(); });
    LblRemaining->setText(tr("Cancelling: the cameras not started are skipped. Waiting at most %1 s more for "
                             "the %2 cameras already restarted to come back, so that their results say "
                             "what they hold.")
                              .arg(seconds)
                              .arg(restarted));
}

void FrmAssignAddresses::finishedCamera(std::size_t row, const tasks::CameraResult& result) {
    // The result is stored by its position in the run. Its text is also set as the tooltip,
    // because the label may wrap.
    results_[row] = result;
    const int index = runRows_[row];
    showResult(PrgCamera(index), result);
    LblResult(index).setText(result.result);
    LblResult(index).setToolTip(result.result);
    if (result.ok()) {
        // Verified at its new address: the row says where the camera is now, and a second run leaves it.
        cameras_[static_cast<std::size_t>(index)].ip = result.newIp;
        LblCurrentIP(index).setText(result.newIp);
        LblAssigned(index).setText(tr("ok"));
        ChkCamera(index).setValue(0);
    }
    showOverallProgress();
}

void FrmAssignAddresses::runEnded(const QString& problem) {
    // A problem discards every result, so Save stays disabled and the main window receives an
    // empty list.
    if (!problem.isEmpty())
        results_.clear();
    setRunning(false);
    // Only a run whose plan was made reports to the main window, and only once: the flag is
    // cleared before the window is told.
    if (touchesCameras_) {
        touchesCameras_ = false;
        // The admin ID is remembered only when at least one camera restarted in this run. A later
        // window's Form_Load starts with it.
        if (std::any_of(results_.begin(), results_.end(), [](const auto& r) { return r.restarted; }))
            rememberAdminID(services(), TxtAdminID->text());
        app().form<FrmMain>().batchEnded(results_);
    }
    if (!problem.isEmpty()) {
        LblRemaining->setText(QString());
        MsgBox(problem, forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
        return;
    }
    // Counts only verified cameras: with five results, three of them verified, the line reads "3
    // of 5".
    const auto ok = std::count_if(results_.begin(), results_.end(), [](const auto& r) { return r.ok(); });
    LblRemaining->setText(
        tr("%1 of %2 cameras have their new addresses, checked. Click Save… to keep the results.")
            .arg(ok)
            .arg(results_.size()));
}

void FrmAssignAddresses::CmdCancel_Click() {
    // This only sets the flag, which the run reads to skip the cameras it has not started. The
    // button stays disabled, since one request is enough.
    control_->cancel = true;
    CmdCancel->setEnabled(false);
    LblRemaining->setText(tr("Cancelling: the cameras not started are skipped. The cameras being written now "
                             "are finished, then waited for at their new addresses, so that their results "
                             "say what they hold."));
}

void FrmAssignAddresses::CmdSave_Click() {
    const QString path = services().files->saveFileName(
        tr("Save the results"), QStringLiteral("assigned-cameras.csv"), tr("CSV files (*.csv)"));
    // An empty path, as from a cancelled save dialog, returns at once and leaves saved_ as it was.
    if (path.isEmpty())
        return;
    // saveFile returns an error text that is empty on success. Only a success marks the results
    // saved, so after a failed save Close still asks.
    if (const QString failed = tasks::saveFile(path, tasks::resultsCsv(results_)); !failed.isEmpty()) {
        MsgBox(failed, forms::msgbox::Critical, QString::fromLatin1(kMsgTitle));
        return;
    }
    saved_ = true;
}

} // namespace lumen::app

// FrmUpdateFirmware's layout: the image's frame, the rows of the cameras, the login and the run's
// settings, and the buttons under the overall progress.

#include "app/FrmUpdateFirmware.h"

#include "app/FormatMAC.h"
#include "app/JobButtonRow.h"
#include "app/PasswordLength.h"
#include "app/UpdateRows.h"
#include "camera/Addresses.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumen::app {

namespace {

// The spacing between the window's edge, its frames and its sections, and the gap before the spin
// box in the run row.
constexpr int Margin = 12;
// Room for the longest result ("refused: …" with the camera's reason), wrapped over two lines.
constexpr int ResultWidth = 300;
// Shown in the Running column until a run reads the camera's version; running_ uses an empty
// string for the same unknown state.
const QString Unknown = QStringLiteral("—");

// A column heading: the label's own font, made bold.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Used by the two warning labels: dark red text, wrapped so that a long message stays inside the
// frame.
void warnWith(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    label.setPalette(palette);
    label.setWordWrap(true);
}

} // namespace

// Lays out, top to bottom, the image frame, the scrolling camera rows, the login and run settings,
// the remaining-time text and the button row. The camera rows themselves come later, from addRows
// in Form_Load, once the list has been read.
FrmUpdateFirmware::FrmUpdateFirmware(forms::FormApplication& app) : Form(app, Name, tr("Update Firmware")) {
    auto* imageFrame = new forms::Frame(QStringLiteral("FraImage"), tr("Firmware image"), this);
    auto* image = new QGridLayout(imageFrame);
    TxtImage = new forms::TextBox(QStringLiteral("TxtImage"), imageFrame);
    TxtImage->setReadOnly(true);
    // Only Choose… sets the path: the keyboard starts there, not in a box it cannot type in.
    TxtImage->setFocusPolicy(Qt::ClickFocus);
    CmdChoose = new forms::CommandButton(QStringLiteral("CmdChoose"), tr("Choose…"), imageFrame);
    CmdChoose->onClick([this] { CmdChoose_Click(); });
    // Each value uses two grid columns: its caption at 2 × column and the value at 2 × column + 1.
    // For example, Signed by at column 2 fills columns 4 and 5. The values can be selected with
    // the mouse for copying.
    const auto value = [&](const QString& name, const QString& caption, int row, int column) {
        image->addWidget(new forms::Label(QString(), caption, imageFrame), row, column * 2);
        auto* label = new forms::Label(name, QString(), imageFrame);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        image->addWidget(label, row, column * 2 + 1);
        return label;
    };
    auto* fileLabel = new forms::Label(QStringLiteral("LblImage"), tr("File"), imageFrame);
    fileLabel->setBuddy(TxtImage);
    image->addWidget(fileLabel, 0, 0);
    // The path spans columns 1 to 4 and Choose… takes column 5, the same six columns that the
    // values use.
    image->addWidget(TxtImage, 0, 1, 1, 4);
    image->addWidget(CmdChoose, 0, 5);
    LblModels = value(QStringLiteral("LblModels"), tr("Models"), 1, 0);
    LblImageVersion = value(QStringLiteral("LblImageVersion"), tr("Version"), 1, 1);
    LblSigner = value(QStringLiteral("LblSigner"), tr("Signed by"), 1, 2);
    // The spare width goes to the value columns 1, 3 and 5: the models get twice the share of the
    // version or the signer.
    image->setColumnStretch(1, 2);
    image->setColumnStretch(3, 1);
    image->setColumnStretch(5, 1);
    LblImageProblem = new forms::Label(QStringLiteral("LblImageProblem"), QString(), imageFrame);
    warnWith(*LblImageProblem);
    LblImageProblem->hide();
    // Both warnings span all six columns, on rows 2 and 3. The image warning starts hidden; the
    // key warning's visibility is set at load.
    image->addWidget(LblImageProblem, 2, 0, 1, 6);
    LblKeyProblems = new forms::Label(QStringLiteral("LblKeyProblems"), QString(), imageFrame);
    warnWith(*LblKeyProblems);
    image->addWidget(LblKeyProblems, 3, 0, 1, 6);

    auto* camerasFrame =
        new forms::Frame(QStringLiteral("FraCameras"), tr("Cameras of the last search"), this);
    // rows_ has no parent until the scroll area takes it; addRows later gives it its grid.
    rows_ = new QWidget;
    auto* scroll = new QScrollArea(camerasFrame);
    scroll->setWidget(rows_);
    // The rows widen with the scroll area and scroll when they need more room.
    scroll->setWidgetResizable(true);
    auto* camerasLayout = new QVBoxLayout(camerasFrame);
    camerasLayout->addWidget(scroll);

    auto* runFrame = new forms::Frame(QStringLiteral("FraRun"), tr("Login and run"), this);
    auto* run = new QHBoxLayout(runFrame);
    const auto field = [&](const QString& name, const QString& caption) {
        // The caption's name is the box's name with its three-letter prefix replaced: TxtLoginID
        // gives LblLoginID.
        auto* label = new forms::Label(QStringLiteral("Lbl") + name.mid(3), caption, runFrame);
        auto* box = new forms::TextBox(name, runFrame);
        label->setBuddy(box);
        run->addWidget(label);
        run->addWidget(box);
        return box;
    };
    TxtLoginID = field(QStringLiteral("TxtLoginID"), tr("Login ID"));
    TxtPassword = field(QStringLiteral("TxtPassword"), tr("Password"));
    TxtPassword->setPasswordChar(QLatin1Char('*'));
    limitPasswordLength(*TxtPassword);
    SpnParallel = new QSpinBox(runFrame);
    SpnParallel->setObjectName(QStringLiteral("SpnParallel"));
    // Between 1 and 16 cameras at once, 4 by default.
    SpnParallel->setRange(1, 16);
    SpnParallel->setValue(4);
    SpnParallel->setPrefix(tr("At most "));
    SpnParallel->setSuffix(tr(" at once"));
    SpnParallel->setToolTip(tr("How many cameras are sent the image and restarted at the same time."));
    run->addSpacing(Margin);
    run->addWidget(SpnParallel);
    ChkAllowOlder =
        new forms::CheckBox(QStringLiteral("ChkAllowOlder"), tr("Allow an older version"), runFrame);
    ChkAllowOlder->setToolTip(
        tr("Install the image on the checked cameras even when they run its version or a "
           "newer one. A camera still refuses an image older than its security level "
           "allows."));
    run->addWidget(ChkAllowOlder);
    run->addStretch(1);

    PrgOverall = new QProgressBar(this);
    PrgOverall->setObjectName(QStringLiteral("PrgOverall"));
    PrgOverall->setValue(0);
    LblRemaining = new forms::Label(QStringLiteral("LblRemaining"), QString(), this);
    LblRemaining->setWordWrap(true);

    CmdStart = new forms::CommandButton(QStringLiteral("CmdStart"), tr("Start"), this);
    CmdCancel = new forms::CommandButton(QStringLiteral("CmdCancel"), tr("Cancel"), this);
    CmdCancel->setToolTip(tr("Starts no more cameras and stops the transfers under way where the next run "
                             "resumes them; cameras already installing are followed to the end."));
    CmdSave = new forms::CommandButton(QStringLiteral("CmdSave"), tr("Save…"), this);
    CmdClose = new forms::CommandButton(QStringLiteral("CmdClose"), tr("Close"), this);
    CmdStart->onClick([this] { CmdStart_Click(); });
    CmdCancel->onClick([this] { CmdCancel_Click(); });
    CmdSave->onClick([this] { CmdSave_Click(); });
    CmdClose->onClick([this] { CmdClose_Click(); });
    QHBoxLayout* buttons = jobButtonRow(PrgOverall, {CmdStart, CmdCancel, CmdSave, CmdClose});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Margin);
    layout->addWidget(imageFrame);
    // Only the camera frame takes the spare height.
    layout->addWidget(camerasFrame, 1);
    layout->addWidget(runFrame);
    layout->addWidget(LblRemaining);
    layout->addLayout(buttons);
    // The tab chain runs Choose…, login, password, spin box, Allow an older version, Start.
    setTabOrder(CmdChoose, TxtLoginID);
    setTabOrder(TxtLoginID, TxtPassword);
    setTabOrder(TxtPassword, SpnParallel);
    setTabOrder(SpnParallel, ChkAllowOlder);
    setTabOrder(ChkAllowOlder, CmdStart);
    useFixedSize(1000, 660);
    // With no image, cameras or results yet, this disables Start and Save… and enables Choose….
    setRunning(false);
}

// Row 0 holds the six headings. Camera i goes on grid row i + 1, at index i of every control
// array, the same index it has in cameras_ and running_. With three cameras, rows 1 to 3 hold them
// and the empty row 4 takes the spare height, so the rows stay at the top.
void FrmUpdateFirmware::addRows() {
    // The grid is installed on rows_ here; addRow finds it again through rows_->layout().
    auto* grid = new QGridLayout(rows_);
    const QStringList titles = {tr("MAC Address"), tr("Address"),  tr("Model"),
                                tr("Running"),     tr("Progress"), tr("Result")};
    for (int column = 0; column < titles.size(); ++column)
        grid->addWidget(heading(titles[column], rows_), 0, column);
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        addRow(static_cast<int>(i), cameras_[i]);
    // The Result column takes the spare width.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(static_cast<int>(cameras_.size()) + 1, 1);
}

void FrmUpdateFirmware::addRow(int index, const camera::FoundDevice& camera) {
    auto* grid = static_cast<QGridLayout*>(rows_->layout());
    const int row = index + 1;
    auto* check = ChkCamera.add(
        index, new forms::CheckBox(QString(), FormatMAC(camera::decimalMac(camera.mac)), rows_));
    // Every box starts unchecked; preCheckRows checks the rows once an image has been checked.
    check->setValue(0);
    grid->addWidget(check, row, 0);
    grid->addWidget(LblAddress.add(index, new forms::Label(QString(), camera.ip, rows_)), row, 1);
    grid->addWidget(LblModel.add(index, new forms::Label(QString(), camera.model, rows_)), row, 2);
    grid->addWidget(LblRunning.add(index, new forms::Label(QString(), Unknown, rows_)), row, 3);
    auto* bar = PrgCamera.add(index, new QProgressBar(rows_));
    // Each bar runs from 0 to 100, so the overall bar's range is 100 times the number of cameras
    // in the run.
    bar->setRange(0, 100);
    clearBar(*bar);
    bar->setFixedWidth(130);
    grid->addWidget(bar, row, 4);
    auto* result = LblResult.add(index, new forms::Label(QString(), QString(), rows_));
    result->setWordWrap(true);
    result->setMinimumWidth(ResultWidth);
    grid->addWidget(result, row, 5);
}

} // namespace lumen::app

/*
 * A window that probes typed address ranges for cameras a broadcast search does not reach. The
 * typed text is split into range texts and parsed with camera::parseAddressRanges. Once valid, it
 * is normalised, saved in settings and searched by a worker on run_. The worker sends throttled
 * progress reports back to the window through showProgress. When the worker ends, finished passes
 * what answered to the main window's joinDevices and reports both counts; failed shows any
 * exception.
 */
#include "app/FrmSearchAddresses.h"

#include "app/FrmMain.h"
#include "camera/CameraError.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumen::app {

namespace {
// The ranges of the last search, for the next run: an installer comes back to the same site.
const QString kRangesKey = QStringLiteral("search/addressRanges");
constexpr int Margin = 16;
constexpr int Spacing = 10;
constexpr int ButtonWidth = 96;
// Caps progress reports at about ten a second.
constexpr qint64 ProgressEveryMs = 100;

// A fixed English locale groups digits with commas whatever the system locale: 65536 becomes
// "65,536".
QString number(qint64 n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

// Exactly 1 takes the singular text; any other count, including 0, fills the plural: counted(3, "1
// device", "%1 devices") gives "3 devices".
QString counted(qint64 n, const QString& one, const QString& many) {
    return n == 1 ? one : many.arg(number(n));
}
} // namespace

FrmSearchAddresses::FrmSearchAddresses(forms::FormApplication& app, WizardState& state)
    : Form(app, Name, tr("Search Addresses")), state_(state) {
    Label1 = new forms::Label(
        QStringLiteral("Label1"),
        tr("Cameras behind a router or on another VLAN do not answer Search. Type the address ranges "
           "to ask, separated by spaces, for example 10.20.0.0/22 10.21.4.0/24 (each at most a /16):"),
        this);
    Label1->setWordWrap(true);
    TxtRanges = new forms::TextBox(QStringLiteral("TxtRanges"), this);
    Label1->setBuddy(TxtRanges);
    PrgSearch = new QProgressBar(this);
    PrgSearch->setObjectName(QStringLiteral("PrgSearch"));
    // An empty bar until the first progress report sets the real total.
    PrgSearch->setRange(0, 1);
    PrgSearch->setValue(0);
    LblProgress = new forms::Label(QStringLiteral("LblProgress"), QString(), this);
    LblProgress->setWordWrap(true);
    // Reserves two lines, so the wrapped progress text has room without the layout jumping.
    LblProgress->setMinimumHeight(LblProgress->fontMetrics().lineSpacing() * 2);
    LblProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    CmdSearch = new forms::CommandButton(QStringLiteral("CmdSearch"), tr("Search"), this);
    CmdCancel = new forms::CommandButton(QStringLiteral("CmdCancel"), tr("Cancel"), this);
    CmdClose = new forms::CommandButton(QStringLiteral("CmdClose"), tr("Close"), this);
    CmdSearch->onClick([this] { CmdSearch_Click(); });
    CmdCancel->onClick([this] { CmdCancel_Click(); });
    CmdClose->onClick([this] { CmdClose_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (forms::CommandButton* button : {CmdSearch, CmdCancel, CmdClose}) {
        button->setFixedWidth(ButtonWidth);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Spacing);
    layout->addWidget(Label1);
    layout->addWidget(TxtRanges);
    layout->addWidget(PrgSearch);
    layout->addWidget(LblProgress, 1);
    layout->addLayout(buttons);
    setTabOrder(TxtRanges, CmdSearch);
    setTabOrder(CmdSearch, CmdCancel);
    setTabOrder(CmdCancel, CmdClose);
    // The settings store may be absent; when present, the ranges of the last search are filled in.
    if (services().settings)
        TxtRanges->setText(services().settings->value(kRangesKey).toString());
    TxtRanges->setFocus();
    // Enter searches (asking is harmless: nothing is written); Escape closes, ending a search.
    setDefaultButton(CmdSearch);
    leaveOnEscape();
    // Starts idle: ranges and Search enabled, Cancel disabled.
    setSearching(false);
    useFixedSize(460, 250);
    // Its results join the list: the list must not change under it meanwhile.
    holdBehind(QString::fromLatin1(FrmMain::Name));
}

QStringList FrmSearchAddresses::rangeTexts(const QString& typed) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return typed.split(separators, Qt::SkipEmptyParts);
}

void FrmSearchAddresses::setSearching(bool searching) {
    TxtRanges->setEnabled(!searching);
    CmdSearch->setEnabled(!searching);
    CmdCancel->setEnabled(searching);
}

void FrmSearchAddresses::reject(const QString& message) {
    MsgBox(message, forms::msgbox::Critical, state_.MsgTitle);
    TxtRanges->setFocus();
    // The text is selected so the user can retype it at once.
    selectFocusedText();
}

void FrmSearchAddresses::CmdSearch_Click() {
    const QStringList texts = rangeTexts(TxtRanges->text());
    if (texts.isEmpty()) {
        reject(tr("Type at least one address range, for example 10.20.0.0/22."));
        return;
    }
    QString error;
    const auto ranges = camera::parseAddressRanges(texts, &error);
    if (!ranges) {
        reject(error);
        return;
    }
    // Normalised to single spaces, for example "a,b;c" becomes "a b c". It is saved only after a
    // valid parse, so rejected text is never remembered.
    TxtRanges->setText(texts.join(QLatin1Char(' ')));
    if (services().settings)
        services().settings->setValue(kRangesKey, TxtRanges->text());
    setSearching(true);
    PrgSearch->setRange(0, 1);
    PrgSearch->setValue(0);
    LblProgress->setText(tr("Asking every address of the ranges..."));
    // The ranges are copied into the worker's closure. The callback returns false to stop probing
    // once cancelled.
    run_.start(
        [this, ranges = *ranges](tasks::Worker& worker) {
            QElapsedTimer sinceShown;
            worker.cam().SearchRanges(ranges, [&](const camera::RangeProgress& progress) {
                if (worker.cancelled())
                    return false;
                // The window needs no more than a few updates a second.
                if (!sinceShown.isValid() || sinceShown.elapsed() >= ProgressEveryMs) {
                    worker.report([this, progress] { showProgress(progress); });
                    sinceShown.start();
                }
                return true;
            });
            // Sent on a cancelled run too, with what answered so far and the cancelled flag.
            worker.report([this, devices = worker.cam().Devices(), cancelled = worker.cancelled()] {
                finished(devices, cancelled);
            });
        },
        [this](std::exception_ptr failure) { failed(failure); });
}

void FrmSearchAddresses::showProgress(const camera::RangeProgress& p) {
    // A range of up to 65,536 addresses per range, a few ranges: within the bar's int.
    PrgSearch->setRange(0, static_cast<int>(std::min<qint64>(p.total, std::numeric_limits<int>::max())));
    PrgSearch->setValue(static_cast<int>(std::min<qint64>(p.probed, std::numeric_limits<int>::max())));
    const QString asked =
        tr("Asked %1 of %2 addresses; %3 answered").arg(number(p.probed), number(p.total), number(p.found));
    // The estimate is added only while time is left; otherwise the sentence just ends.
    LblProgress->setText(p.leftMs > 0 ? tr("%1; about %2 s left.").arg(asked, number(p.secondsLeft()))
                                      : asked + QLatin1Char('.'));
}

void FrmSearchAddresses::failed(std::exception_ptr failure) {
    setSearching(false);
    // A null failure only re-enables the controls.
    if (!failure)
        return;
    LblProgress->setText(tr("The search could not run."));
    try {
        // Rethrown to recover the type: a CameraError shows its own description, and any other
        // std::exception shows what().
        std::rethrow_exception(failure);
    } catch (const camera::CameraError& error) {
        MsgBox(error.description(), forms::msgbox::Critical, state_.MsgTitle);
    } catch (const std::exception& error) {
        MsgBox(tr("The search could not run: %1").arg(QString::fromStdString(error.what())),
               forms::msgbox::Critical, state_.MsgTitle);
    }
}

void FrmSearchAddresses::finished(const std::vector<camera::FoundDevice>& devices, bool cancelled) {
    setSearching(false);
    // joinDevices returns rows gained, so the two counts differ when answering devices add no row.
    const int added = app().form<FrmMain>().joinDevices(devices);
    const QString found =
        tr("%1 answered; %2 joined the list.")
            .arg(counted(static_cast<qint64>(devices.size()), tr("1 device"), tr("%1 devices")),
                 counted(added, tr("1 camera"), tr("%1 cameras")));
    // A cancelled search leaves the bar where it stopped.
    if (cancelled) {
        LblProgress->setText(tr("Cancelled. %1").arg(found));
        return;
    }
    PrgSearch->setValue(PrgSearch->maximum());
    LblProgress->setText(devices.empty()
                             ? tr("No device answered at the addresses of these ranges. Check the ranges, "
                                  "and that this computer has a route to those networks.")
                             : tr("Done. %1").arg(found));
}

void FrmSearchAddresses::CmdCancel_Click() {
    if (!run_.running())
        return;
    // Cancel stays disabled until finished or failed re-enables the controls through setSearching.
    run_.cancel();
    CmdCancel->setEnabled(false);
    LblProgress->setText(tr("Cancelling..."));
}

void FrmSearchAddresses::CmdClose_Click() {
    // Unloading ends the run: the worker stops at its next probe and its reports are dropped.
    app().unload(QString::fromLatin1(Name));
}

} // namespace lumen::app

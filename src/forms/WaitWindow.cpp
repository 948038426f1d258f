/*
 * Builds the modal wait window and keeps its bar and label in step with the time left, which the
 * owner reports through showTimeLeft. Cancel, Escape (reject) and the close box all go through
 * requestCancel, which emits cancelRequested once and leaves the label on a stopping note. The
 * window itself stays open until its owner closes it.
 */
#include "forms/WaitWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumen::forms {

// At least 1 ms, so the bar's range and the clamp in showTimeLeft always have an upper end above
// 0.
WaitWindow::WaitWindow(const QString& what, int milliseconds) : totalMs_(std::max(milliseconds, 1)) {
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(tr("Please wait"));
    setWindowModality(Qt::ApplicationModal);

    LblWait = new QLabel(what, this);
    LblWait->setObjectName(QStringLiteral("LblWait"));
    LblWait->setWordWrap(true);
    PrgWait = new QProgressBar(this);
    PrgWait->setObjectName(QStringLiteral("PrgWait"));
    PrgWait->setRange(0, totalMs_);
    PrgWait->setTextVisible(false);
    LblTimeLeft = new QLabel(this);
    LblTimeLeft->setObjectName(QStringLiteral("LblTimeLeft"));
    CmdCancel = new QPushButton(tr("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);
    connect(CmdCancel, &QPushButton::clicked, this, [this] { requestCancel(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LblTimeLeft, 1);
    bottom->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(LblWait);
    layout->addWidget(PrgWait);
    layout->addLayout(bottom);
    // Fixed in both directions: nothing in it grows, and the window system offers no resize grips.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LblWait->setFixedWidth(368);
    showTimeLeft(totalMs_);
}

void WaitWindow::showTimeLeft(qint64 remainingMs) {
    const qint64 left = std::clamp<qint64>(remainingMs, 0, totalMs_);
    // The bar fills as time passes: with totalMs_ 10000 and 2500 ms left it shows 7500.
    PrgWait->setValue(static_cast<int>(totalMs_ - left));
    // Once cancel is asked, the label keeps its stopping note while the bar goes on moving.
    if (!CmdCancel->isEnabled())
        return;
    // Rounds up to whole seconds: 1001 ms left reads as 2 s, and 0 reads as 0 s.
    LblTimeLeft->setText(tr("At most %n s left", nullptr, static_cast<int>((left + 999) / 1000)));
}

void WaitWindow::reject() {
    requestCancel();
}

void WaitWindow::closeEvent(QCloseEvent* event) {
    // Ignored so the window stays open; only its owner closes it, once the wait has ended.
    event->ignore();
    requestCancel();
}

// The work behind the wait stops at its next step, which may take a moment: say so, and take no
// second request.
void WaitWindow::requestCancel() {
    // A disabled button marks a cancel already asked, so a second request does nothing.
    if (!CmdCancel->isEnabled())
        return;
    CmdCancel->setEnabled(false);
    LblTimeLeft->setText(tr("Stopping..."));
    emit cancelRequested();
}

} // namespace lumen::forms

/*
 * Maps a camera's update progress and result onto its row: the pre-check rule, the stage texts,
 * and the value, colour and text of its progress bar. showStage and clearBar reset the palette to
 * the default, so a bar coloured by showUpdateResult loses its colour once the camera is shown in
 * another run.
 */
#include "app/UpdateRows.h"

#include "firmware/Version.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumen::app {

namespace {

// Texts are translated in the FrmUpdateFirmware window's context, so they sit with that window's
// other texts.
QString tr(const char* text) {
    return QCoreApplication::translate("lumen::app::FrmUpdateFirmware", text);
}

// The bar's share before the transfer, and where the transfer ends on it.
constexpr int SendingFrom = 5;
constexpr int SendingTo = 80;

// Whole per cent of the payload held, capped at 100; a zero-size payload gives 0 instead of a
// division by zero. 420 of 1000 bytes gives 42.
int percentHeld(const tasks::UpdateProgress& progress) {
    if (progress.payloadSize == 0)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(progress.bytesHeld, progress.payloadSize) * 100 /
                            progress.payloadSize);
}

// Only the highlight colours change, with white text over the coloured part of the bar.
void paint(QProgressBar& bar, const QColor& highlight) {
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    bar.setPalette(palette);
}

} // namespace

bool preChecked(const tasks::UpdateImage& image, const QString& model, const QString& running) {
    if (!image.header.manifest.models.contains(model))
        return false;
    return running.isEmpty() || firmware::compareVersions(running, image.version()) < 0;
}

QString stageText(const tasks::UpdateProgress& progress) {
    switch (progress.stage) {
    case tasks::UpdateStage::Waiting:
        return tr("waiting");
    case tasks::UpdateStage::Checking:
        return tr("checking");
    case tasks::UpdateStage::Sending:
        return tr("sending %1 %").arg(percentHeld(progress));
    case tasks::UpdateStage::Installing:
        return tr("installing");
    case tasks::UpdateStage::Restarting:
        return tr("restarting");
    case tasks::UpdateStage::Confirming:
        return tr("confirming");
    case tasks::UpdateStage::Done:
        return tr("done");
    }
    // Reached only for a stage value outside the listed ones.
    return {};
}

int stagePercent(const tasks::UpdateProgress& progress) {
    switch (progress.stage) {
    case tasks::UpdateStage::Waiting:
        return 0;
    case tasks::UpdateStage::Checking:
        return 2;
    case tasks::UpdateStage::Sending:
        // Sending spans 5 to 80 of the bar. With 42 % held, 5 + 75 * 42 / 100 = 36 in integer
        // division; a full transfer ends at 80, below Installing's 85.
        return SendingFrom + (SendingTo - SendingFrom) * percentHeld(progress) / 100;
    case tasks::UpdateStage::Installing:
        return 85;
    case tasks::UpdateStage::Restarting:
        return 90;
    case tasks::UpdateStage::Confirming:
        return 95;
    case tasks::UpdateStage::Done:
        return 100;
    }
    return 0;
}

void clearBar(QProgressBar& bar) {
    bar.setPalette(QPalette());
    bar.setValue(0);
    bar.setFormat(QString());
}

void showStage(QProgressBar& bar, const tasks::UpdateProgress& progress) {
    bar.setPalette(QPalette());
    bar.setValue(stagePercent(progress));
    // The text holds a per cent sign followed by nothing the bar would take for its placeholders.
    bar.setFormat(stageText(progress));
}

void showUpdateResult(QProgressBar& bar, const tasks::UpdateResult& result) {
    // Every result fills the bar; only the colour and the text tell the results apart.
    bar.setValue(bar.maximum());
    switch (result.outcome) {
    case tasks::UpdateOutcome::Updated:
        bar.setPalette(QPalette());
        bar.setFormat(tr("done"));
        return;
    case tasks::UpdateOutcome::Skipped:
        paint(bar, QColor(0x80, 0x80, 0x80));
        bar.setFormat(tr("skipped"));
        return;
    // These outcomes break out of the switch to share the red painting below, while Updated and
    // Skipped return early.
    case tasks::UpdateOutcome::Refused:
        bar.setFormat(tr("refused"));
        break;
    case tasks::UpdateOutcome::RolledBack:
        bar.setFormat(tr("rolled back"));
        break;
    case tasks::UpdateOutcome::DidNotComeBack:
        bar.setFormat(tr("not back"));
        break;
    case tasks::UpdateOutcome::Failed:
        bar.setFormat(tr("failed"));
        break;
    }
    paint(bar, QColor(0xb0, 0x20, 0x20));
}

} // namespace lumen::app

/*
 * Gives each stage of a camera's run a per-cent value for its bar, and repaints the bar when the
 * camera's result arrives. resetBar undoes the palette and text that showResult set, so each new
 * run starts from the default look.
 */
#include "app/AssignProgress.h"

#include <QCoreApplication>

namespace lumen::app {

namespace {

// Translates under the window's context, so these texts share that window's translations.
QString tr(const char* text) {
    return QCoreApplication::translate("lumen::app::FrmAssignAddresses", text);
}

} // namespace

int percentAt(tasks::BatchStage stage) {
    // Writing gives 20, Returning 50 and Checking 90, so a bar reaches 100 only through
    // showResult.
    switch (stage) {
    case tasks::BatchStage::Writing:
        return 20;
    case tasks::BatchStage::Returning:
        return 50;
    case tasks::BatchStage::Checking:
        return 90;
    }
    return 0;
}

void resetBar(QProgressBar& bar) {
    bar.setPalette(QPalette());
    bar.setFormat(QStringLiteral("%p%"));
    bar.setValue(0);
}

void showResult(QProgressBar& bar, const tasks::CameraResult& result) {
    // The bar is full for every result, so only the colour and the text tell success from failure.
    bar.setValue(bar.maximum());
    if (result.ok()) {
        bar.setPalette(QPalette());
        bar.setFormat(tr("done"));
        return;
    }
    QPalette warning = bar.palette();
    warning.setColor(QPalette::Highlight, QColor(0xb0, 0x20, 0x20));
    warning.setColor(QPalette::HighlightedText, Qt::white);
    bar.setPalette(warning);
    bar.setFormat(result.restarted ? tr("check") : tr("failed"));
}

} // namespace lumen::app

#pragma once
// What a camera's row in the Update Firmware window shows: whether it starts checked for an image,
// its stage while the update runs ("sending 42 %", "installing"), and its bar once the result is in,
// which never looks like success for a camera that does not run the new image. UI thread (widgets).

#include "tasks/FirmwareUpdate.h"

#include <QProgressBar>
#include <QString>

namespace lumen::app {

// A camera of one of the image's models is checked unless it is known to run the image's version or
// a newer one: an unknown version (never read yet) is no reason to leave a camera behind.
bool preChecked(const tasks::UpdateImage& image, const QString& model, const QString& running);

// "waiting", "checking", "sending 42 %", "installing", "restarting", "confirming", "done".
QString stageText(const tasks::UpdateProgress& progress);
// How far a camera's bar has got, 0 to 100: the transfer takes most of it.
int stagePercent(const tasks::UpdateProgress& progress);

// The bar of a camera not (yet) in a run: empty, with no text.
void clearBar(QProgressBar& bar);
// The bar of a camera while its update runs: its share done, with the stage as its text.
void showStage(QProgressBar& bar, const tasks::UpdateProgress& progress);
// Full once the result is in: "done" in the normal colour for a camera verified on the new image,
// "skipped" greyed, anything else ("refused", "rolled back", "not back", "failed") in the warning colour.
void showUpdateResult(QProgressBar& bar, const tasks::UpdateResult& result);

} // namespace lumen::app

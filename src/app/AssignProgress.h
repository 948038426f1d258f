#pragma once
// How the Assign Addresses window draws a camera's run: its bar's share at each stage, and the bar
// once the result is known, which must never look like success for a camera that failed.

#include "tasks/BatchAssign.h"

#include <QProgressBar>

namespace lumen::app {

// How far a camera's bar has got at each stage of its run, in per cent.
int percentAt(tasks::BatchStage stage);

// A fresh bar for the next run: empty, showing its per cent.
void resetBar(QProgressBar& bar);
// The bar of a camera whose result is in: full and "done" when it was verified; otherwise full in the
// warning colour with "failed" (the camera kept its address) or "check" (it restarted, but was not
// seen with what it was given).
void showResult(QProgressBar& bar, const tasks::CameraResult& result);

} // namespace lumen::app

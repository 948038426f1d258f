#pragma once
// The bottom row of a window that runs a job on many cameras: the overall progress bar taking the
// room left, then the job's buttons, each of one width, in the order given.

#include "forms/SimpleControls.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <initializer_list>

namespace lumen::app {

QHBoxLayout* jobButtonRow(QProgressBar* overall, std::initializer_list<forms::CommandButton*> buttons);

} // namespace lumen::app

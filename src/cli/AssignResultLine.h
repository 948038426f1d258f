#pragma once
// One camera's line in `lumenstride assign`'s output: its MAC, what became of its address, and its
// result. A camera the run never gave its new address (a wrong password, a failure before its
// restart, skipped) says it kept its old one, so nobody looks for it at the address it was planned
// to get. Any thread.

#include "tasks/BatchAssign.h"

#include <QString>

namespace lumen::cli {

// True when the camera still has the address it had before the run: it never took the new one.
bool keptItsAddress(const tasks::CameraResult& result);

// "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  ok", or "... 10.77.0.60 kept (wanted 10.77.0.100) ...".
QString assignResultLine(const tasks::CameraResult& result);

} // namespace lumen::cli

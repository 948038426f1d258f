#pragma once
// `lumenstride assign`: searches once (and the address ranges given), plans an address for each camera taken
// (every listed camera, or only those at the factory address), gives the cameras their addresses and checks
// that each came back with them (tasks/BatchAssign.h). Prints one line per camera as its result is known and
// a summary. Blocks the calling thread until every camera has a result; needs a QCoreApplication,
// no display.

#include "camera/CameraAccess.h"
#include "cli/AssignArguments.h"

#include <iosfwd>

namespace lumen::cli {

inline constexpr int AssignFailedExitCode = 1;

// Returns the exit status: 0 when every camera taken came back with its settings (or there was
// none to take), AssignFailedExitCode when any did not, when the subnet has too few free addresses
// (nothing is then sent to any camera) or when the search or the CSV file failed. With the
// arguments' ranges, the cameras that answer at their addresses join the list (each once by MAC);
// `progress` shows a progress line on err meanwhile (for a terminal only).
int runAssign(const camera::CameraAccessFactory& cameras, const AssignArguments& arguments, std::ostream& out,
              std::ostream& err, bool progress = false);

} // namespace lumen::cli

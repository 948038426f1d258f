#pragma once
// `lumenstride update`: checks the image first (a damaged or unsigned image, or one of an unknown
// signer, is refused before any camera is asked), searches (every device, whatever its model, and the
// address ranges given), and brings the cameras found to the image (tasks/FirmwareUpdate.h), up to
// --parallel at once. Prints one line per camera in list order as results are known, then a summary.
// Blocks the calling thread until every camera has a result; needs a QCoreApplication, no display.

#include "camera/CameraAccess.h"
#include "cli/UpdateArguments.h"
#include "tasks/FirmwareUpdate.h"

#include <QVariant>
#include <iosfwd>

namespace lumen::cli {

inline constexpr int UpdateFailedExitCode = 1;

// storedKeys: the settings file's firmware/trustedKeys (an invalid QVariant when not set), trusted
// beside the maker's key as firmware inspect trusts them. `control.cancel` stops the run (cameras not
// started are skipped; transfers stop where the next run resumes them). `progress` shows a progress
// line on err (for a terminal only).
// Returns 0 when every camera now runs the image's version (updated, or found running it) or was
// skipped by the rules (another model; a newer version without allowDowngrade; onlyOlder), and at
// least one camera the image is for was found; UpdateFailedExitCode when the image is refused, the
// search fails, no camera the image is for answers, any camera is refused, rolled back, does not come
// back, fails or is cancelled, or the CSV file cannot be written.
int runUpdate(const camera::CameraAccessFactory& cameras, const UpdateArguments& arguments,
              const QVariant& storedKeys, tasks::UpdateControl& control, std::ostream& out, std::ostream& err,
              bool progress = false);

// The program's own update: runUpdate, cancelled by SIGINT or SIGTERM (a second one ends the program
// at once, as the signal would).
int runUpdateUntilSignalled(const camera::CameraAccessFactory& cameras, const UpdateArguments& arguments,
                            const QVariant& storedKeys, std::ostream& out, std::ostream& err, bool progress);

} // namespace lumen::cli

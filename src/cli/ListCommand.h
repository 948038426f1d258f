#pragma once
// `lumenstride list`: one search, then every device that answered, whatever its model. It is an
// inventory, unlike the main window, which lists only the models the wizard can set up. Blocks the
// calling thread until the search ends; needs a QCoreApplication, no display.

#include "camera/CameraAccess.h"
#include "cli/ListOutput.h"

#include <iosfwd>
#include <vector>

namespace lumen::cli {

inline constexpr int SearchFailedExitCode = 1;

struct ListRequest {
    bool json = false; // a JSON array instead of a table
    // Address ranges searched by unicast after the search of the segments, their devices joining the
    // list (each once by MAC).
    std::vector<camera::AddressRange> ranges;
    // A progress line on err while the ranges are searched (for a terminal only: it is rewritten in
    // place with carriage returns).
    bool progress = false;
};

// Searches with a camera-access instance from `cameras` and prints the devices to out (a JSON array
// with json, else a table); the search's note and failures go to err. Returns the exit status: 0
// once the search ran, even when it found nothing; SearchFailedExitCode when it could not.
int runList(const camera::CameraAccessFactory& cameras, const ListRequest& request, std::ostream& out,
            std::ostream& err);
inline int runList(const camera::CameraAccessFactory& cameras, bool json, std::ostream& out,
                   std::ostream& err) {
    return runList(cameras, ListRequest{json, {}, false}, out, err);
}

// True when standard error is a terminal (where a progress line belongs).
bool stderrIsTerminal();

} // namespace lumen::cli

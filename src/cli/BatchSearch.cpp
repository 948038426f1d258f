/*
 * Runs the search a batch command starts with: one search, then the address ranges by unicast,
 * then the listing filtered by `which`. Any note from the search is printed after the list is
 * built. Camera errors and other exceptions are both turned into a message on err and an empty
 * result, and the progress line is cleared first so the message starts on a clean line.
 */
#include "cli/BatchSearch.h"

#include "camera/CameraError.h"
#include "cli/Message.h"
#include "cli/ProgressLine.h"
#include "cli/Text.h"

namespace lumen::cli {

std::optional<std::vector<camera::FoundDevice>>
searchForBatch(const camera::CameraAccessFactory& cameras, const std::vector<camera::AddressRange>& ranges,
               tasks::Listing which, std::ostream& err, bool progress, const std::atomic<bool>* stop) {
    ProgressLine line(err);
    try {
        const std::unique_ptr<camera::CameraAccess> discovery = cameras();
        discovery->Search();
        if (!ranges.empty()) {
            // Returning false ends the range search where it is; with no stop flag it always goes
            // on to the end.
            discovery->SearchRanges(ranges, [&](const camera::RangeProgress& p) {
                if (progress)
                    line.show(p);
                return stop == nullptr || !stop->load();
            });
            // Cleared before any later message so the note or error does not land on the progress
            // line.
            line.clear();
        }
        std::vector<camera::FoundDevice> listed = tasks::listedCameras(*discovery, which);
        if (const QString note = discovery->SearchNote(); !note.isEmpty())
            printMessage(note, err);
        return listed;
    } catch (const camera::CameraError& error) {
        line.clear();
        printMessage(error.description(), err);
    } catch (const std::exception& error) {
        line.clear();
        printMessage(tr("The search could not run: %1").arg(QString::fromStdString(error.what())), err);
    }
    return std::nullopt;
}

} // namespace lumen::cli

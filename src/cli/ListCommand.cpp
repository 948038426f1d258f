/*
 * Runs the segment search, then a unicast search of any requested ranges, and prints every listed
 * device as JSON or as a table. Messages go to err only after out is flushed. Which message
 * appears depends on the search's note, on whether anything was found, and on whether ranges were
 * given.
 */
#include "cli/ListCommand.h"

#include "camera/CameraError.h"
#include "cli/ProgressLine.h"
#include "cli/Text.h"
#include "tasks/CameraList.h"

#include <ostream>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <unistd.h>
#endif

namespace lumen::cli {

namespace {

void printMessage(const QString& message, std::ostream& err) {
    err << "lumenstride: " << message.toStdString() << '\n';
}

} // namespace

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    // isatty returns 1 only for a terminal, so a failed call counts as no terminal.
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

int runList(const camera::CameraAccessFactory& cameras, const ListRequest& request, std::ostream& out,
            std::ostream& err) {
    const bool json = request.json;
    std::vector<camera::FoundDevice> devices;
    QString note;
    ProgressLine line(err);
    try {
        const std::unique_ptr<camera::CameraAccess> cam = cameras();
        cam->Search();
        if (!request.ranges.empty()) {
            cam->SearchRanges(request.ranges, [&](const camera::RangeProgress& p) {
                if (request.progress)
                    line.show(p);
                return true;
            });
            // Clearing here removes the rewritten progress line before the table or any message is
            // printed.
            if (request.progress)
                line.clear();
        }
        devices = tasks::listedCameras(*cam, tasks::Listing::EveryDevice);
        note = cam->SearchNote();
    } catch (const camera::CameraError& error) {
        // Cleared on failure too, so the message does not start on a half-written progress line.
        line.clear();
        printMessage(error.description(), err);
        return SearchFailedExitCode;
    } catch (const std::exception& error) {
        // Not a camera's failure but the machine's (no socket, no crypto library): say so as it is.
        line.clear();
        printMessage(tr("The search could not run: %1").arg(QString::fromStdString(error.what())), err);
        return SearchFailedExitCode;
    }

    if (json)
        printJson(devices, out);
    else
        printTable(devices, out);
    out.flush();
    // The search's note takes precedence over the "nothing answered" hints. With JSON output the
    // empty array already says nothing was found, so no hint is added.
    if (!note.isEmpty())
        printMessage(note, err);
    else if (devices.empty() && !json && request.ranges.empty())
        printMessage(tr("No camera answered the search. Check that the cameras are switched on and "
                        "connected to this network."),
                     err);
    else if (devices.empty() && !json)
        printMessage(tr("No camera answered the search or at the addresses of the ranges. Check that the "
                        "cameras are switched on, that the ranges hold their addresses, and that this "
                        "computer has a route to those networks."),
                     err);
    // Zero even when no device answered, so a script can tell "found nothing" from "could not
    // search".
    return 0;
}

} // namespace lumen::cli

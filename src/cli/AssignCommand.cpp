/*
 * Runs the assign command from start to finish. It searches once, picks the cameras to change, and
 * builds an AssignRequest; every address is planned before any camera is written.
 * tasks::runAssignment then does the work, with callbacks that print the addresses found in use
 * and each camera's line as its result arrives. After the run every result goes to the same line
 * collector again, followed by a summary on out and, when asked, a CSV file. Messages meant for
 * the user go to err.
 */
#include "cli/AssignCommand.h"

#include "camera/Addresses.h"
#include "cli/AssignResultLine.h"
#include "cli/BatchSearch.h"
#include "cli/LinesInListOrder.h"
#include "cli/Message.h"
#include "cli/Text.h"
#include "tasks/AssignRun.h"
#include "tasks/CameraList.h"
#include "tasks/Csv.h"

#include <algorithm>
#include <ostream>

namespace lumen::cli {

namespace {

// Keeps the listed order. With onlyUnassigned set, cameras that tasks::isAssigned counts as
// assigned are left out.
std::vector<camera::FoundDevice> takenCameras(const std::vector<camera::FoundDevice>& listed,
                                              bool onlyUnassigned) {
    std::vector<camera::FoundDevice> taken;
    for (const camera::FoundDevice& c : listed)
        if (!onlyUnassigned || !tasks::isAssigned(c))
            taken.push_back(c);
    return taken;
}

} // namespace

int runAssign(const camera::CameraAccessFactory& cameras, const AssignArguments& a, std::ostream& out,
              std::ostream& err, bool progress) {
    // When the search fails, searchForBatch has already written why on err.
    const auto found = searchForBatch(cameras, a.ranges, tasks::Listing::WizardModels, err, progress);
    if (!found)
        return AssignFailedExitCode;
    const std::vector<camera::FoundDevice>& listed = *found;
    const std::vector<camera::FoundDevice> taken = takenCameras(listed, a.onlyUnassigned);
    // Finding no camera is not a failure: the command prints why and exits 0.
    if (taken.empty()) {
        const QString where =
            a.ranges.empty() ? tr("the search") : tr("the search or at the addresses of the ranges");
        printMessage(a.onlyUnassigned
                         ? tr("No camera at the factory address 192.168.0.20 answered %1; nothing to assign.")
                               .arg(where)
                         : tr("No camera answered %1; nothing to assign. Check that the cameras are "
                              "switched on and connected to this network.")
                               .arg(where),
                     err);
        return 0;
    }

    // Said before anything is written: a user who expected more cameras knows at once that some were
    // not heard (switched off, or their replies lost), rather than from a summary that never names them.
    printMessage(a.onlyUnassigned
                     ? tr("the search heard %1 cameras; the %2 at the factory address 192.168.0.20 get new "
                          "addresses.")
                           .arg(listed.size())
                           .arg(taken.size())
                     : tr("the search heard %1 cameras; all of them get new addresses.").arg(listed.size()),
                 err);

    // Every address is chosen before any camera is touched.
    tasks::AssignRequest request;
    for (const camera::FoundDevice& c : taken)
        request.cameras.push_back(tasks::batchCameraOf(c));
    // Every listed camera's address is held, not only the ones being changed, so no planned
    // address collides with a camera left alone.
    for (const camera::FoundDevice& c : listed)
        request.held.push_back(c.ip);
    // Dereferenced without a check: assignArgumentsFrom runs checkAddresses before these values
    // get here.
    request.first = *camera::parseIPv4(a.from);
    request.mask = *camera::parseIPv4(a.mask);
    request.settings.mask = a.mask;
    request.settings.gateway = a.gateway;
    request.settings.dns1 = a.dns1;
    request.settings.dns2 = a.dns2;
    request.settings.loginId = a.login;
    request.settings.password = a.password;
    // waitSeconds (1 to 3600, 60 by default) is how long each camera may take to come back after
    // its restart.
    request.settings.returnLimit = std::chrono::seconds(a.waitSeconds);
    tasks::AssignReport report;
    // Prints one line per address the plan found in use by some other device, before any camera's
    // result.
    report.planned = [&](const tasks::AddressPlan& plan) {
        for (uint32_t used : plan.inUse)
            out << tr("%1 is in use by another device: skipped").arg(camera::dottedIPv4(used)).toStdString()
                << '\n';
    };
    // Sized to the number of cameras taken; each line is filed by the camera's index in taken.
    LinesInListOrder lines(taken.size(), out);
    // Fires as each camera finishes, so lines appear while the batch is still running.
    report.batch.finished = [&](std::size_t camera, const tasks::CameraResult& r) {
        lines.add(camera, assignResultLine(r));
    };
    tasks::BatchControl control;
    tasks::AssignOutcome outcome;
    try {
        outcome = tasks::runAssignment(cameras, request, control, report);
    } catch (const std::exception& error) {
        // Only the probes throw, before any camera is touched.
        printMessage(tr("The addresses could not be checked: %1").arg(QString::fromStdString(error.what())),
                     err);
        return AssignFailedExitCode;
    }
    if (outcome.plan.ranOut) {
        printMessage(
            tr("The subnet %1/%2 has too few free addresses from %1 on for %3 cameras; no camera has "
               "been changed. Give a lower --from or a wider --mask.")
                .arg(a.from, a.mask)
                .arg(taken.size()),
            err);
        return AssignFailedExitCode;
    }
    const std::vector<tasks::CameraResult>& results = outcome.results;
    for (std::size_t i = 0; i < results.size(); ++i) // each is out already, unless a report went missing
        lines.add(i, assignResultLine(results[i]));

    // r.ok() decides what counts as assigned and verified; everything else counts as failed.
    const auto ok = static_cast<std::size_t>(
        std::count_if(results.begin(), results.end(), [](const tasks::CameraResult& r) { return r.ok(); }));
    out << tr("%1 of %2 cameras assigned and verified; %3 failed.")
               .arg(ok)
               .arg(results.size())
               .arg(results.size() - ok)
               .toStdString()
        << std::endl;
    // Any failed camera makes the exit status AssignFailedExitCode.
    int status = ok == results.size() ? 0 : AssignFailedExitCode;
    // The CSV is written even when some cameras failed. saveFile returns an empty string on
    // success; anything else is printed, and the status becomes a failure even if every camera
    // succeeded.
    if (!a.csv.isEmpty())
        if (const QString failed = tasks::saveFile(a.csv, tasks::resultsCsv(results)); !failed.isEmpty()) {
            printMessage(failed, err);
            status = AssignFailedExitCode;
        }
    return status;
}

} // namespace lumen::cli

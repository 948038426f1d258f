#include "cli/AssignCommand.h"

#include "camera/Addresses.h"
#include "camera/CameraError.h"
#include "cli/AssignResultLine.h"
#include "cli/ProgressLine.h"
#include "cli/Text.h"
#include "tasks/AssignRun.h"
#include "tasks/CameraList.h"
#include "tasks/Csv.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace lumen::cli {

namespace {

void printMessage(const QString& message, std::ostream& err) {
    err << "lumenstride: " << message.toStdString() << '\n';
}

std::vector<camera::FoundDevice> takenCameras(const std::vector<camera::FoundDevice>& listed,
                                              bool onlyUnassigned) {
    std::vector<camera::FoundDevice> taken;
    for (const camera::FoundDevice& c : listed)
        if (!onlyUnassigned || !tasks::isAssigned(c))
            taken.push_back(c);
    return taken;
}

// The batch reports cameras as they finish, in any order. A line goes out once every camera before
// it in the list has its own: the output follows the list, like the CSV, for a script to pair with
// it, while a person watching still sees each line as soon as it can come.
class LinesInListOrder {
public:
    LinesInListOrder(std::size_t cameras, std::ostream& out) : lines_(cameras), out_(out) {}

    void add(std::size_t camera, const QString& line) {
        if (camera >= lines_.size() || lines_[camera])
            return;
        lines_[camera] = line;
        for (; next_ < lines_.size() && lines_[next_]; ++next_)
            out_ << lines_[next_]->toStdString() << std::endl;
    }

private:
    std::vector<std::optional<QString>> lines_;
    std::size_t next_ = 0;
    std::ostream& out_;
};

} // namespace

int runAssign(const camera::CameraAccessFactory& cameras, const AssignArguments& a, std::ostream& out,
              std::ostream& err, bool progress) {
    std::vector<camera::FoundDevice> listed;
    ProgressLine line(err);
    try {
        const std::unique_ptr<camera::CameraAccess> discovery = cameras();
        discovery->Search();
        if (!a.ranges.empty()) {
            discovery->SearchRanges(a.ranges, [&](const camera::RangeProgress& p) {
                if (progress)
                    line.show(p);
                return true;
            });
            line.clear();
        }
        listed = tasks::listedCameras(*discovery);
        if (const QString note = discovery->SearchNote(); !note.isEmpty())
            printMessage(note, err);
    } catch (const camera::CameraError& error) {
        line.clear();
        printMessage(error.description(), err);
        return AssignFailedExitCode;
    } catch (const std::exception& error) {
        line.clear();
        printMessage(tr("The search could not run: %1").arg(QString::fromStdString(error.what())), err);
        return AssignFailedExitCode;
    }
    const std::vector<camera::FoundDevice> taken = takenCameras(listed, a.onlyUnassigned);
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
    for (const camera::FoundDevice& c : listed)
        request.held.push_back(c.ip);
    request.first = *camera::parseIPv4(a.from);
    request.mask = *camera::parseIPv4(a.mask);
    request.settings.mask = a.mask;
    request.settings.gateway = a.gateway;
    request.settings.dns1 = a.dns1;
    request.settings.dns2 = a.dns2;
    request.settings.loginId = a.login;
    request.settings.password = a.password;
    request.settings.returnLimit = std::chrono::seconds(a.waitSeconds);
    tasks::AssignReport report;
    report.planned = [&](const tasks::AddressPlan& plan) {
        for (uint32_t used : plan.inUse)
            out << tr("%1 is in use by another device: skipped").arg(camera::dottedIPv4(used)).toStdString()
                << '\n';
    };
    LinesInListOrder lines(taken.size(), out);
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

    const auto ok = static_cast<std::size_t>(
        std::count_if(results.begin(), results.end(), [](const tasks::CameraResult& r) { return r.ok(); }));
    out << tr("%1 of %2 cameras assigned and verified; %3 failed.")
               .arg(ok)
               .arg(results.size())
               .arg(results.size() - ok)
               .toStdString()
        << std::endl;
    int status = ok == results.size() ? 0 : AssignFailedExitCode;
    if (!a.csv.isEmpty())
        if (const QString failed = tasks::saveFile(a.csv, tasks::resultsCsv(results)); !failed.isEmpty()) {
            printMessage(failed, err);
            status = AssignFailedExitCode;
        }
    return status;
}

} // namespace lumen::cli

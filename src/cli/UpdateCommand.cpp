#include "cli/UpdateCommand.h"

#include "cli/BatchSearch.h"
#include "cli/FirmwareCommand.h"
#include "cli/LinesInListOrder.h"
#include "cli/ListOutput.h"
#include "cli/Message.h"
#include "cli/StopSignals.h"
#include "cli/Text.h"
#include "cli/UpdateProgressLine.h"
#include "cli/UpdateResultLine.h"
#include "firmware/FirmwareError.h"
#include "tasks/Csv.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <ostream>
#include <thread>

namespace lumen::cli {

namespace {

// The image checked against the trusted keys; nothing when it may not be offered (why is on err).
std::optional<tasks::UpdateImage> checkedImage(const QString& path, const QVariant& storedKeys,
                                               std::ostream& err) {
    const auto keys = readTrustedKeys(storedKeys, err);
    if (!keys)
        return std::nullopt;
    tasks::PreparedImage prepared;
    try {
        prepared = tasks::prepareImage(path, *keys);
    } catch (const firmware::FirmwareError& error) {
        // Not the file's fault but the machine's (the crypto library would not start).
        printMessage(error.description(), err);
        return std::nullopt;
    }
    if (!prepared.image)
        printMessage(QStringLiteral("%1: %2").arg(printable(path), prepared.problem), err);
    return prepared.image;
}

bool isFor(const tasks::UpdateImage& image, const camera::FoundDevice& device) {
    return image.header.manifest.models.contains(device.model);
}

// Nothing is left to do for this camera: it runs the image's version, or the rules leave it alone.
// A camera skipped for any other reason (cancelled) still needs the image.
bool settled(const tasks::UpdateResult& r, const tasks::UpdateImage& image,
             const tasks::UpdateSettings& settings) {
    if (r.ok())
        return true;
    if (r.outcome != tasks::UpdateOutcome::Skipped)
        return false;
    return r.oldVersion == image.version() ||
           !tasks::skipReason(image, r.model, r.oldVersion, settings).isEmpty();
}

void sayNothingFound(const std::vector<camera::AddressRange>& ranges, std::ostream& err) {
    const QString where =
        ranges.empty() ? tr("the search") : tr("the search or at the addresses of the ranges");
    printMessage(tr("No camera answered %1; nothing to update. Check that the cameras are switched on and "
                    "connected to this network.")
                     .arg(where),
                 err);
}

// Said before anything is sent: a user who expected more cameras knows at once that some were not
// heard, and one who gave the wrong image, that it is for none of them. Returns how many the image
// is for.
std::size_t sayWhatWasFound(const std::vector<camera::FoundDevice>& listed, const tasks::UpdateImage& image,
                            std::ostream& err) {
    const auto applicable = static_cast<std::size_t>(std::count_if(
        listed.begin(), listed.end(), [&](const camera::FoundDevice& d) { return isFor(image, d); }));
    printMessage(tr("the search heard %1 devices; %2 of them are models the image %3 is for (%4).")
                     .arg(listed.size())
                     .arg(applicable)
                     .arg(image.version(), image.header.manifest.models.join(QStringLiteral(", "))),
                 err);
    return applicable;
}

// Updates every device listed, printing each one's line in list order as soon as it can go, with the
// progress line meanwhile, then the summary.
std::vector<tasks::UpdateResult>
updateAndPrint(const camera::CameraAccessFactory& cameras, const std::vector<camera::FoundDevice>& listed,
               const tasks::UpdateImage& image, const tasks::UpdateSettings& settings,
               tasks::UpdateControl& control, std::ostream& out, std::ostream& err, bool progress) {
    std::vector<tasks::UpdateCamera> taken;
    for (const camera::FoundDevice& device : listed)
        taken.push_back(tasks::updateCameraOf(device));
    // The reports never come two at once (FirmwareUpdate.h), so the lines and the progress line need
    // no lock of their own.
    LinesInListOrder lines(taken.size(), out);
    UpdateProgressLine progressLine(taken.size(), err, progress);
    const auto wipeProgress = [&progressLine] { progressLine.clear(); };
    tasks::UpdateReport report;
    report.progress = [&](std::size_t camera, const tasks::UpdateProgress& p) {
        progressLine.report(camera, p);
    };
    report.finished = [&](std::size_t camera, const tasks::UpdateResult& r) {
        lines.add(camera, updateResultLine(r), wipeProgress);
        progressLine.finished(camera);
    };
    std::vector<tasks::UpdateResult> results =
        tasks::updateFirmware(cameras, taken, image, settings, control, report);
    progressLine.clear();
    for (std::size_t i = 0; i < results.size(); ++i) // each is out already, unless a report went missing
        lines.add(i, updateResultLine(results[i]));
    out << updateSummary(results).toStdString() << std::endl;
    return results;
}

} // namespace

int runUpdate(const camera::CameraAccessFactory& cameras, const UpdateArguments& a,
              const QVariant& storedKeys, tasks::UpdateControl& control, std::ostream& out, std::ostream& err,
              bool progress) {
    const std::optional<tasks::UpdateImage> image = checkedImage(a.image, storedKeys, err);
    if (!image)
        return UpdateFailedExitCode;
    const auto found =
        searchForBatch(cameras, a.ranges, tasks::Listing::EveryDevice, err, progress, &control.cancel);
    if (!found)
        return UpdateFailedExitCode;
    if (found->empty()) {
        sayNothingFound(a.ranges, err);
        return UpdateFailedExitCode;
    }
    const std::size_t applicable = sayWhatWasFound(*found, *image, err);

    const std::vector<tasks::UpdateResult> results =
        updateAndPrint(cameras, *found, *image, a.settings, control, out, err, progress);
    bool ok = std::all_of(results.begin(), results.end(),
                          [&](const tasks::UpdateResult& r) { return settled(r, *image, a.settings); });
    if (applicable == 0) {
        printMessage(tr("None of the devices found is a model the image is for (%1); no camera was updated. "
                        "Check that the image is the one meant for these cameras.")
                         .arg(image->header.manifest.models.join(QStringLiteral(", "))),
                     err);
        ok = false;
    }
    if (control.cancel)
        printMessage(tr("Stopped: the cameras not started were skipped, and a transfer cut short resumes "
                        "where it stopped when the update is run again."),
                     err);
    if (!a.csv.isEmpty())
        if (const QString failed = tasks::saveFile(a.csv, tasks::updateCsv(results)); !failed.isEmpty()) {
            printMessage(failed, err);
            ok = false;
        }
    return ok ? 0 : UpdateFailedExitCode;
}

int runUpdateUntilSignalled(const camera::CameraAccessFactory& cameras, const UpdateArguments& arguments,
                            const QVariant& storedKeys, std::ostream& out, std::ostream& err, bool progress) {
    SignalStop stop;
    tasks::UpdateControl control;
    // A signal handler may only raise a flag; this thread hands it on to the update, whose workers
    // look at control.cancel between their steps.
    std::jthread relay([&stop, &control](std::stop_token ended) {
        constexpr int SliceMs = 100;
        while (!ended.stop_requested())
            if (!stop.waitUntil(QDeadlineTimer(SliceMs))) {
                control.cancel = true;
                return;
            }
    });
    return runUpdate(cameras, arguments, storedKeys, control, out, err, progress);
}

} // namespace lumen::cli

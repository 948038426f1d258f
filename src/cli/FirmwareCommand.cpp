/*
 * Reads the trusted keys, inspects the image against them, prints the report and turns the verdict
 * into the exit status. A FirmwareError from reading the keys or from the inspection is written to
 * err and gives ImageRefusedExitCode, the same status as a refused image.
 */
#include "cli/FirmwareCommand.h"

#include "cli/FirmwareReport.h"
#include "cli/ListOutput.h"
#include "firmware/FirmwareError.h"
#include "firmware/Inspection.h"
#include "firmware/TrustedKeys.h"

#include <ostream>

namespace lumen::cli {

std::optional<firmware::TrustedKeys> readTrustedKeys(const QVariant& storedKeys, std::ostream& err) {
    firmware::SettingsKeys keys;
    try {
        keys = firmware::trustedKeysFromSettings(storedKeys);
    } catch (const firmware::FirmwareError& error) {
        err << "lumenstride: " << error.description().toStdString() << '\n';
        return std::nullopt;
    }
    // These problems only reach err; the keys that could be read are still returned, so one bad
    // entry does not stop the inspection.
    for (const QString& problem : keys.problems)
        err << "lumenstride: " << problem.toStdString() << '\n';
    return std::move(keys.keys);
}

int runFirmwareInspect(const QString& path, const QVariant& storedKeys, std::ostream& out,
                       std::ostream& err) {
    const auto keys = readTrustedKeys(storedKeys, err);
    if (!keys)
        return ImageRefusedExitCode;
    firmware::Inspection inspection;
    try {
        inspection = firmware::inspectImage(path, *keys);
    } catch (const firmware::FirmwareError& error) {
        // Not the file's fault but the machine's (the crypto library would not start).
        err << "lumenstride: " << error.description().toStdString() << '\n';
        return ImageRefusedExitCode;
    }
    printInspection(path, inspection, out);
    // The report is flushed before the problem goes to err, so on a shared terminal the problem
    // follows the report.
    out.flush();
    if (inspection.verdict == firmware::Verdict::Intact)
        return 0;
    err << "lumenstride: " << printable(path).toStdString() << ": " << inspection.problem.toStdString()
        << '\n';
    return ImageRefusedExitCode;
}

} // namespace lumen::cli

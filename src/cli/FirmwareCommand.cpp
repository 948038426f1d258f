#include "cli/FirmwareCommand.h"

#include "cli/FirmwareReport.h"
#include "cli/ListOutput.h"
#include "firmware/FirmwareError.h"
#include "firmware/Inspection.h"
#include "firmware/TrustedKeys.h"

#include <ostream>

namespace lumen::cli {

int runFirmwareInspect(const QString& path, const QVariant& storedKeys, std::ostream& out,
                       std::ostream& err) {
    firmware::SettingsKeys keys;
    try {
        keys = firmware::trustedKeysFromSettings(storedKeys);
    } catch (const firmware::FirmwareError& error) {
        err << "lumenstride: " << error.description().toStdString() << '\n';
        return ImageRefusedExitCode;
    }
    for (const QString& problem : keys.problems)
        err << "lumenstride: " << problem.toStdString() << '\n';
    firmware::Inspection inspection;
    try {
        inspection = firmware::inspectImage(path, keys.keys);
    } catch (const firmware::FirmwareError& error) {
        // Not the file's fault but the machine's (the crypto library would not start).
        err << "lumenstride: " << error.description().toStdString() << '\n';
        return ImageRefusedExitCode;
    }
    printInspection(path, inspection, out);
    out.flush();
    if (inspection.verdict == firmware::Verdict::Intact)
        return 0;
    err << "lumenstride: " << printable(path).toStdString() << ": " << inspection.problem.toStdString()
        << '\n';
    return ImageRefusedExitCode;
}

} // namespace lumen::cli

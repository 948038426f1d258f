/*
 * Checks the pace read from the settings file and copies it into the client settings, or says on
 * err why it was ignored.
 */
#include "cli/RangePace.h"

#include "cli/Text.h"

#include <ostream>

namespace lumen::cli {

void applyRangePace(const QVariant& stored, camera::ClientSettings& settings, std::ostream& err) {
    if (!stored.isValid())
        return;
    bool ok = false;
    // Going through toString and trimmed accepts " 500 " as 500, while "2.5" or "fast" fail toInt
    // and lead to the message, which names the pace still in force.
    const int pace = stored.toString().trimmed().toInt(&ok);
    if (ok && pace >= SlowestRangePace && pace <= FastestRangePace) {
        settings.rangeProbesPerSecond = pace;
        return;
    }
    err << "lumenstride: "
        << tr("The setting %1 is \"%2\", not a number of probes a second from %3 to %4; address ranges are "
              "searched at %5 a second. Correct it in the settings file, or remove it.")
               .arg(RangePaceKey, stored.toString())
               .arg(SlowestRangePace)
               .arg(FastestRangePace)
               .arg(settings.rangeProbesPerSecond)
               .toStdString()
        << '\n';
}

} // namespace lumen::cli

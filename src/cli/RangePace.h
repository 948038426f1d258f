#pragma once
// How fast a search of address ranges asks (probes a second): 2,000 by default, a setting an
// installer may change for a site whose network takes more or less, in the program's settings file
// (on Linux ~/.config/Lumenstride/lumenstride.conf, key rangeProbesPerSecond in group [search]). Read
// once at start, for the windows and the commands alike. Any thread.

#include "camera/ClientSettings.h"

#include <QString>
#include <QVariant>
#include <iosfwd>

namespace lumen::cli {

inline const QString RangePaceKey = QStringLiteral("search/rangeProbesPerSecond");
inline constexpr int SlowestRangePace = 1;
inline constexpr int FastestRangePace = 100000;

// Sets settings.rangeProbesPerSecond to the stored value (an invalid QVariant: nothing stored, the
// default stays). A value that is not a whole number from SlowestRangePace to FastestRangePace
// leaves the default in place and says so on err.
void applyRangePace(const QVariant& stored, camera::ClientSettings& settings, std::ostream& err);

} // namespace lumen::cli

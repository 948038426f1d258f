#pragma once
// Ordering firmware version texts (docs/firmware.md, "Versions"): dotted numbers compare number by
// number ("1.2.0" < "1.10.0"), a missing part counts as 0 ("1.2" == "1.2.0"), leading zeros do not
// count ("1.02" == "1.2"). A part with more than digits ("0-rc1", "beta") compares by its leading
// number first (none ranks below any), then a part with nothing after its number ranks above one with
// a suffix ("1.2.0" > "1.2.0-rc1"), and two suffixes compare byte by byte. A weak order over every
// text: texts that differ may rank equal ("1.2", "1.2.0"). It is for showing which image is newer;
// what a camera accepts is the anti-rollback number's call.

#include <QString>
#include <compare>

namespace lumen::firmware {

std::weak_ordering compareVersions(const QString& a, const QString& b);

} // namespace lumen::firmware

#pragma once
// How `lumenstride list` prints the devices a search found: an aligned table for people, or one JSON
// array of objects for scripts, with exactly the keys mac, ip, mask, gateway, model, assigned and
// interface (documented in docs/usage.md; scripts depend on them).

#include "camera/FoundDevice.h"

#include <QString>
#include <iosfwd>
#include <vector>

namespace lumen::cli {

// What a device reported, fit for a terminal: control and format characters (escape sequences, line
// breaks, direction overrides) would let a device rewrite or disguise what is printed, and each
// becomes "?".
QString printable(QString text);

// MACs as "00:05:5D:01:02:03"; assigned: the IP is not the factory address; interface: the one the
// device answered on ("" over a simulated segment).
// A header line, then one line per device, columns aligned; also the header alone when empty.
void printTable(const std::vector<camera::FoundDevice>& devices, std::ostream& out);
void printJson(const std::vector<camera::FoundDevice>& devices, std::ostream& out);

} // namespace lumen::cli

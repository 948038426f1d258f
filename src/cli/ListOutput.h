#pragma once
// How `lumenstride list` prints the devices a search found: an aligned table for people, or one JSON
// array of objects for scripts, with exactly the keys mac, ip, mask, gateway, model, assigned and
// interface (documented in README.md; scripts depend on them).

#include <QString>
#include <iosfwd>
#include <vector>

namespace lumen::cli {

struct ListedDevice {
    QString mac; // "00:05:5D:01:02:03"
    QString ip, mask, gateway, model;
    bool assigned = false; // its IP is not the factory address
    QString interfaceName; // the interface it answered on; "" over a simulated segment
};

// A header line, then one line per device, columns aligned; also the header alone when empty.
void printTable(const std::vector<ListedDevice>& devices, std::ostream& out);
void printJson(const std::vector<ListedDevice>& devices, std::ostream& out);

} // namespace lumen::cli

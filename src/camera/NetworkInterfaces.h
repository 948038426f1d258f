#pragma once
// The workstation's network interfaces as LAN mode uses them: up, broadcast-capable IPv4 interfaces,
// loopback excluded. Read from the operating system at each call.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lumen::camera {

struct LanInterface {
    QString name;         // "eth0"
    int index = 0;        // the operating system's interface index
    QHostAddress address; // its first IPv4 address
};

// The usable interfaces, limited to `only` when it names any (unknown names are left out).
std::vector<LanInterface> usableInterfaces(const QStringList& only = {});

// Whether `address` (host order) is in the subnet of an IPv4 address of an up interface: the system
// then asks the link itself who holds it, instead of handing it to a router.
bool onLocalSubnet(uint32_t address);

// The names in `names` that are no interface of this machine at all.
QStringList unknownInterfaces(const QStringList& names);

} // namespace lumen::camera

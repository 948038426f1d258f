/*
 * Each function asks QNetworkInterface afresh and keeps no state, so its answer follows interfaces
 * going up, down or changing address between calls. Callers can check configured names for typos
 * and pick the interfaces to broadcast on. They can also tell whether a unicast target lies on an
 * attached link.
 */
#include "camera/NetworkInterfaces.h"

#include <QNetworkInterface>

namespace lumen::camera {

std::vector<LanInterface> usableInterfaces(const QStringList& only) {
    std::vector<LanInterface> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanBroadcast) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        // An empty `only` admits every usable interface; otherwise a name must match exactly.
        if (!only.isEmpty() && !only.contains(nic.name()))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                out.push_back({nic.name(), nic.index(), entry.ip()});
                break;
            }
    }
    return out;
}

bool onLocalSubnet(uint32_t address) {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!(nic.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && entry.prefixLength() > 0 &&
                QHostAddress(address).isInSubnet(entry.ip(), entry.prefixLength()))
                return true;
    }
    return false;
}

QStringList unknownInterfaces(const QStringList& names) {
    QStringList unknown;
    for (const QString& name : names)
        if (!QNetworkInterface::interfaceFromName(name).isValid())
            unknown << name;
    return unknown;
}

} // namespace lumen::camera

/*
 * Builds ClientSettings for LAN mode or for one IPv4 segment endpoint, and parses the segment
 * argument into such settings.
 */
#include "camera/ClientSettings.h"

namespace lumen::camera {

ClientSettings ClientSettings::lan() {
    ClientSettings s;
    s.lanMode = true;
    return s;
}

ClientSettings ClientSettings::segment(const QHostAddress& host, quint16 port) {
    ClientSettings s;
    s.segmentHost = host;
    s.segmentPort = port;
    return s;
}

std::optional<ClientSettings> ClientSettings::fromSegmentArgument(const QString& hostAndPort) {
    const int colon = hostAndPort.lastIndexOf(':');
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const uint port = hostAndPort.mid(colon + 1).toUInt(&ok);
    QHostAddress host;
    // Port 0, ports above 65535 and IPv6 hosts such as "::1" are rejected.
    if (!ok || port == 0 || port > 65535 || !host.setAddress(hostAndPort.left(colon)) ||
        host.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return segment(host, static_cast<quint16>(port));
}

} // namespace lumen::camera

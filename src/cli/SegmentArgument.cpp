/*
 * Splits --segment into host and port and, when the host is an address literal, requires IPv4.
 * Names are left unresolved until resolveHost, which takes the first IPv4 address the resolver
 * returns and tells a failed lookup apart from a name with no IPv4 address.
 */
#include "cli/SegmentArgument.h"

#include "cli/ArgumentError.h"
#include "cli/Text.h"

#include <QHostInfo>

namespace lumen::cli {

SegmentArgument parseSegment(const QString& hostAndPort) {
    // Splitting at the last colon makes "::1:5100" reach setAddress as "::1", which is refused as
    // not IPv4. A colon at index 0, or no colon at all, leaves the host empty and fails the check
    // below.
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    SegmentArgument segment;
    segment.host = colon > 0 ? hostAndPort.left(colon) : QString();
    bool portIsNumber = false;
    // toUInt fails on an empty or non-numeric tail, and 0 or anything above 65535 is refused
    // before narrowing to quint16.
    const uint port = colon > 0 ? hostAndPort.mid(colon + 1).toUInt(&portIsNumber) : 0;
    if (segment.host.isEmpty() || !portIsNumber || port == 0 || port > 65535)
        throw ArgumentError(tr("--segment takes HOST:PORT, for example 127.0.0.1:5100 or localhost:5100, "
                               "not \"%1\".")
                                .arg(hostAndPort));
    segment.port = static_cast<quint16>(port);
    QHostAddress literal;
    if (literal.setAddress(segment.host)) {
        if (literal.protocol() != QAbstractSocket::IPv4Protocol)
            throw ArgumentError(
                tr("--segment needs an IPv4 address or a host name; %1 is not an IPv4 address.")
                    .arg(segment.host));
        segment.address = literal;
    }
    return segment;
}

QHostAddress resolveHost(const QString& name) {
    // Only names come here: QHostInfo would turn an address into a reverse lookup.
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    if (info.error() != QHostInfo::NoError)
        throw ArgumentError(tr("The host name %1 of --segment cannot be resolved (%2). Check the name, or "
                               "give the address, for example 127.0.0.1:5100.")
                                .arg(name, info.errorString()));
    throw ArgumentError(
        tr("The host name %1 of --segment has no IPv4 address. Give an IPv4 address instead.").arg(name));
}

} // namespace lumen::cli

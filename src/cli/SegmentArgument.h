#pragma once
// The --segment argument, HOST:PORT: HOST is an IPv4 address or a host name. A name is resolved to
// an IPv4 address at start, so that a typo is reported at once, not later as cameras that never
// answer; that waits for the application object, on which Qt keeps its lookup cache.

#include <QHostAddress>
#include <QString>

namespace lumen::cli {

struct SegmentArgument {
    QString host;         // as given
    QHostAddress address; // HOST as an IPv4 address; null while HOST is a name not yet resolved
    quint16 port = 0;
};

// Throws ArgumentError when hostAndPort is not HOST:PORT or its host is an address but not IPv4.
SegmentArgument parseSegment(const QString& hostAndPort);

// The first IPv4 address of a host name; throws ArgumentError when it has none. Blocks until the
// system's resolver answers; needs the application object.
QHostAddress resolveHost(const QString& name);

} // namespace lumen::cli

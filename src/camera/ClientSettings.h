#pragma once
// Everything about how a CameraClient reaches cameras and how long it waits. The defaults suit a
// real LAN; tests shorten the waits.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumen::camera {

struct ClientSettings {
    // Where requests go: every IPv4 interface's broadcast address (LAN mode), or one UDP endpoint that
    // stands for the whole segment (a camera simulator).
    bool lanMode = false;
    QHostAddress segmentHost = QHostAddress(QHostAddress::LocalHost);
    quint16 segmentPort = 0;
    // LAN mode only: the names of the interfaces to use; empty means every usable one.
    QStringList interfaces;

    // Requests: the first try waits replyTimeoutMs, each retry twice as long as the one before, up to
    // replyTimeoutMaxMs. Seven tries (5.75 s in all) keep a request alive on a network that loses a
    // fifth of the datagrams each way (docs/protocol.md, "Time-outs, retries and duplicates").
    int replyTimeoutMs = 250;
    int replyTimeoutMaxMs = 1000;
    int tries = 7;

    // Search: a probe at each of these times (ms from the start); it ends once every probe has gone
    // out and no new camera has answered for searchQuietMs after the last probe, unless the cameras
    // missed probes (a lossy network): then it probes again after each quiet time until a camera that
    // missed them all is unlikely. It ends at searchMaxMs at the latest.
    std::vector<int> searchProbesMs = {0, 300, 900};
    int searchQuietMs = 400;
    int searchMaxMs = 8000;

    // Search of address ranges (cameras behind routers): at most this many probes a second, so that
    // a /16 does not flood a site; a probe unanswered after rangeReplyTimeoutMs is sent again, with
    // twice the wait each time, until rangeTries have gone unanswered.
    int rangeProbesPerSecond = 2000;
    int rangeReplyTimeoutMs = 500;
    int rangeTries = 2;

    // A search lists at most this many devices; it counts the others and says how many there were.
    int maxDevices = 1024;

    // AddressInUse in LAN mode asks the segment and tries a TCP connection at the same time. An
    // answer to either says "in use" at once; "free" needs silence for at least addressCheckMs and the
    // system's verdict that nobody holds the address (about 3 s on Linux); without that verdict by
    // addressCheckLongestMs the answer is "not known".
    int addressCheckMs = 1000;
    int addressCheckLongestMs = 5000;

    static ClientSettings lan();
    static ClientSettings segment(const QHostAddress& host, quint16 port);
    // Parses "HOST:PORT" (the program's --segment argument); nothing when malformed.
    static std::optional<ClientSettings> fromSegmentArgument(const QString& hostAndPort);
};

} // namespace lumen::camera

#pragma once
// A TCP connection attempt to an address, looked at between short waits without an event loop (a
// worker thread has none): a connection that succeeds or is actively refused proves a host is there;
// "no route to host" or "network unreachable" is the system's verdict that nobody holds the address
// (on a LAN after its link-layer questions went unanswered). Written once per operating system.

#include <cstdint>

namespace lumen::camera {

class TcpKnock {
public:
    // `port` outside 1-65535: nothing is tried.
    TcpKnock(uint32_t address, int32_t port);
    ~TcpKnock();
    TcpKnock(const TcpKnock&) = delete;
    TcpKnock& operator=(const TcpKnock&) = delete;

    bool asked() const { return socket_ >= 0; }
    enum class Verdict { Pending, HostThere, NobodyThere, Unknown };
    // Looks at the attempt without waiting; the first verdict other than Pending stays.
    Verdict look();

private:
    intptr_t socket_ = -1;
    Verdict verdict_ = Verdict::Pending;
};

} // namespace lumen::camera

/*
 * Binds a UDP socket to loopback on a port the kernel picks and runs `run()` on its own thread,
 * which shares `fd_` with the constructor and destructor. Until a Discover request decodes, the
 * thread waits in short polls. After that it sends one reply per loop pass, without waiting,
 * carrying the latest request id. The destructor stops and joins the thread before closing the
 * socket.
 */
#pragma once
// A hostile segment for tests: a loopback UDP endpoint that answers a search with an endless stream of
// discovery replies, each from a new MAC, until it is destroyed.

#include "protocol/Wire.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lumen::simtest {

class DiscoveryFlood {
public:
    DiscoveryFlood() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port stays zero, so `bind` takes any free port; `getsockname` then reads it back
        // into `address`.
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // Started last, so `fd_` and `port_` are set before the thread reads them.
        thread_ = std::thread([this] { run(); });
    }
    ~DiscoveryFlood() {
        stopping_ = true;
        // The join comes before `close`, so the loop never uses a closed descriptor.
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    void run() {
        uint8_t buffer[2048];
        sockaddr_in client{};
        uint32_t requestId = 0;
        uint32_t next = 0;
        while (!stopping_) {
            pollfd wait{fd_, POLLIN, 0};
            // Waits up to 20 ms until a request has been heard; then polls without waiting so
            // replies go out back to back.
            if (::poll(&wait, 1, requestId ? 0 : 20) > 0) {
                // Every received datagram overwrites `client`, so replies go to the last sender.
                socklen_t size = sizeof client;
                const ssize_t got =
                    ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &size);
                const auto m =
                    got > 0 ? protocol::wire::decode({buffer, static_cast<std::size_t>(got)}) : std::nullopt;
                if (m && m->header.op == protocol::wire::Op::Discover)
                    requestId = m->header.requestId;
            }
            if (!requestId)
                continue;
            protocol::wire::Message reply;
            reply.header.op = protocol::wire::Op::Discover;
            reply.header.flags = protocol::wire::FlagReply;
            reply.header.requestId = requestId;
            // `next` is incremented first, so the first MAC is 02:00:00:00:00:01; next = 258 gives
            // 02:00:00:00:01:02.
            ++next;
            reply.header.mac = {0x02,         0, uint8_t(next >> 24), uint8_t(next >> 16), uint8_t(next >> 8),
                                uint8_t(next)};
            reply.setText(protocol::wire::Field::Ip, "10.9.9.9");
            const auto datagram = *protocol::wire::encode(reply);
            ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&client),
                     sizeof client);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace lumen::simtest

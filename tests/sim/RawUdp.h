#pragma once
// A bare UDP socket for talking to the simulator datagram by datagram: on loopback, or inside a LAN
// test bed to one camera's own address.

#include "protocol/Wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::simtest {

class RawUdp {
public:
    // `from`: the loopback address to send from (127.0.0.2 stands for another host; 0.0.0.0 on a
    // bed's wire); `to`: where the requests go.
    explicit RawUdp(uint16_t simPort, const char* from = "127.0.0.1", const char* to = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        to_.sin_family = AF_INET;
        ::inet_pton(AF_INET, to, &to_.sin_addr);
        to_.sin_port = htons(simPort);
    }
    ~RawUdp() { ::close(fd_); }
    void send(const protocol::wire::Bytes& d) {
        ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }
    // The next datagram within `ms`, if any.
    std::optional<protocol::wire::Bytes> receive(int ms = 200) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return std::nullopt;
        protocol::wire::Bytes buffer(2048);
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

private:
    int fd_;
    sockaddr_in to_{};
};

} // namespace lumen::simtest

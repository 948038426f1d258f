#pragma once
// A loopback UDP relay between a client and a simulator that keeps a copy of every datagram in both
// directions, to check what actually travels — and, given a tamper function, an attacker in the
// middle: it may drop, change or add datagrams in either direction.

#include <QHostAddress>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumen::simtest {

class UdpRelay {
public:
    explicit UdpRelay(quint16 simPort) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        sim_ = a;
        sim_.sin_port = htons(simPort);
        thread_ = std::thread([this] { run(); });
    }
    ~UdpRelay() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }
    std::vector<std::vector<uint8_t>> captured() const {
        std::lock_guard lock(mutex_);
        return captured_;
    }
    // What to forward instead of each datagram (nothing drops it; several go out in order, the
    // gap apart).
    using Tamper =
        std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>&, bool fromCamera)>;
    void setTamper(Tamper tamper) {
        std::lock_guard lock(mutex_);
        tamper_ = std::move(tamper);
    }
    void setGap(std::chrono::milliseconds gap) { gap_ = gap; }

private:
    void run() {
        std::vector<uint8_t> buffer(65536);
        sockaddr_in client{};
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0)
                continue;
            const std::vector<uint8_t> datagram(buffer.begin(), buffer.begin() + n);
            const bool fromSim =
                from.sin_port == sim_.sin_port && from.sin_addr.s_addr == sim_.sin_addr.s_addr;
            std::vector<std::vector<uint8_t>> forward = {datagram};
            {
                std::lock_guard lock(mutex_);
                captured_.push_back(datagram);
                if (tamper_)
                    forward = tamper_(datagram, fromSim);
            }
            if (!fromSim)
                client = from;
            const sockaddr_in& to = fromSim ? client : sim_;
            for (std::size_t i = 0; i < forward.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(gap_.load());
                const auto& d = forward[i];
                ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
        }
    }

    int fd_ = -1;
    quint16 port_ = 0;
    sockaddr_in sim_{};
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::milliseconds> gap_{std::chrono::milliseconds(0)};
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> captured_;
    Tamper tamper_;
    std::thread thread_;
};

} // namespace lumen::simtest

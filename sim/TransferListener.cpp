/*
 * Accepts TCP connections for firmware transfers and writes their bytes into the named camera's
 * flash. The poll loop calls prepare, which closes connections whose transfer has ended and
 * appends the listener's descriptor, then one per connection in connections_ order. After poll it
 * calls serve with that same vector and start index. Each connection reads the fixed-size preamble
 * first. Once its camera accepts the token, it reads payload only as fast as the flash has room,
 * and every recv shares the one scratch buffer_.
 */
#include "TransferListener.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::sim {

namespace wire = protocol::wire;

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr int FlashWaitMs = 5;

// Big-endian: bytes 00 00 00 00 00 00 01 02 give 258.
uint64_t readU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

TransferListener::TransferListener(uint32_t address, Find find) : find_(std::move(find)), buffer_(ChunkSize) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error(std::string("cannot open the transfers' TCP socket: ") +
                                 std::strerror(errno));
    // sin_port stays 0, so the kernel picks a free port, which getsockname reads back for port_.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    socklen_t size = sizeof at;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listenFd_);
        throw std::runtime_error("cannot listen for firmware transfers: " + why);
    }
    port_ = ntohs(at.sin_port);
}

TransferListener::~TransferListener() {
    for (const Connection& c : connections_)
        ::close(c.fd);
    ::close(listenFd_);
}

int TransferListener::prepare(std::vector<pollfd>& fds, Clock::time_point now) {
    // A connection whose transfer ended another way (a power cut, a newer connection) is closed.
    std::erase_if(connections_, [](const Connection& c) {
        // The flash no longer reports this connection's transfer number, so its later bytes must
        // not reach the flash.
        const bool stale = c.camera && c.camera->firmware().transfer() != c.transfer;
        if (stale)
            ::close(c.fd);
        return stale;
    });
    int waitMs = -1;
    // The listener sits at the index serve receives as first; connection i follows at first + 1 +
    // i.
    fds.push_back({listenFd_, POLLIN, 0});
    for (const Connection& c : connections_) {
        short events = POLLIN;
        if (c.camera && c.camera->firmware().writable(now) == 0) {
            events = 0; // the flash is busy: leave the bytes in the socket, so the sender waits
            waitMs = FlashWaitMs;
        }
        fds.push_back({c.fd, events, 0});
    }
    return waitMs;
}

void TransferListener::serve(const std::vector<pollfd>& fds, std::size_t first, Clock::time_point now) {
    // Verdicts are applied after the loop so every index still matches what prepare appended.
    std::vector<bool> keep(connections_.size(), true);
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        const short revents = fds[first + 1 + i].revents;
        if (!revents)
            continue;
        Connection& c = connections_[i];
        keep[i] = c.camera ? readPayload(c, now) : readPreamble(c, now);
    }
    std::vector<Connection> kept;
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (keep[i])
            kept.push_back(connections_[i]);
        else
            ::close(connections_[i].fd);
    }
    connections_ = std::move(kept);
    if (fds[first].revents & POLLIN) {
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                break;
            sockaddr_in local{};
            socklen_t size = sizeof local;
            // Past ConnectionsKept, or without a readable local address, a new connection is
            // closed at once and the loop keeps draining the accept queue.
            if (connections_.size() >= ConnectionsKept ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
                ::close(fd);
                continue;
            }
            connections_.push_back({fd, ntohl(local.sin_addr.s_addr), {}, nullptr, 0});
        }
    }
}

bool TransferListener::readPreamble(Connection& c, Clock::time_point now) {
    // Asks only for what the preamble still lacks, so no payload byte is read before a camera
    // accepts the token.
    const std::size_t missing = PreambleSize - c.preamble.size();
    const ssize_t got = ::recv(c.fd, buffer_.data(), missing, 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0)
        return false;
    c.preamble.insert(c.preamble.end(), buffer_.begin(), buffer_.begin() + got);
    if (c.preamble.size() < PreambleSize)
        return true;
    // Magic at bytes 0..3, MAC at 4..9, token at 10..41, big-endian resume offset at 42..49.
    const uint8_t* p = c.preamble.data();
    if (!std::equal(PreambleMagic.begin(), PreambleMagic.end(), p))
        return false;
    wire::Mac mac;
    std::copy_n(p + 4, mac.size(), mac.begin());
    SimCamera* camera = find_(mac, c.connectedTo);
    if (!camera || camera->silent(now))
        return false;
    const wire::Bytes token(p + 10, p + 42);
    if (!camera->firmware().startTransfer(token, readU64(p + 42), now))
        return false; // not the token issued for this offset: nothing is written
    c.camera = camera;
    // Kept so prepare notices when a later transfer replaces this one.
    c.transfer = *camera->firmware().transfer();
    return true;
}

bool TransferListener::readPayload(Connection& c, Clock::time_point now) {
    FirmwareSlots& flash = c.camera->firmware();
    // Writable 200000 gives a room of 65536; writable 1000 gives 1000, so the rest waits in the
    // socket.
    const std::size_t room = static_cast<std::size_t>(std::min<uint64_t>(flash.writable(now), ChunkSize));
    // Poll can still report hang-up or error when no events were asked for; the connection then
    // waits for room.
    if (room == 0)
        return true;
    const ssize_t got = ::recv(c.fd, buffer_.data(), room, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (got <= 0) {
        flash.transferDropped(); // what reached the flash stays; an offer resumes there
        return false;
    }
    // A false receive ends the connection, and a power cut the flash has due is applied to the
    // camera.
    if (flash.receive(std::span<const uint8_t>(buffer_.data(), static_cast<std::size_t>(got)), now))
        return true;
    if (flash.takePowerCutDue())
        c.camera->powerCut(now);
    return false;
}

} // namespace lumen::sim

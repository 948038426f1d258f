#pragma once
// The cameras' TCP endpoint for firmware transfers: one listener for every camera of the segment
// (on the loopback endpoint, or on every address of the interface on a wire), each connection naming
// its camera by MAC in its preamble, with the one-time token a FirmwareOffer returned and the offset
// it resumes from (docs/protocol.md, "Firmware update"). Only as many bytes are read as the camera's
// flash takes, so a slow flash slows the sender. Driven by the simulator's poll loop, under its lock.

#include "SimCamera.h"

#include <functional>
#include <poll.h>
#include <vector>

namespace lumen::sim {

class TransferListener {
public:
    // The camera a preamble's MAC names, given the address the connection was made to (host order):
    // on a wire a camera takes only connections to its own address; nullptr refuses the connection.
    using Find = std::function<SimCamera*(const protocol::wire::Mac&, uint32_t connectedTo)>;
    // Listens on a free TCP port of `address` (host order; INADDR_ANY: every address the host has);
    // throws std::runtime_error saying why not.
    TransferListener(uint32_t address, Find find);
    ~TransferListener();
    TransferListener(const TransferListener&) = delete;
    TransferListener& operator=(const TransferListener&) = delete;
    uint16_t port() const { return port_; }

    // Appends the descriptors to wait on; returns the milliseconds to wait at most (-1: no limit) for
    // a flash that takes more bytes only later.
    int prepare(std::vector<pollfd>& fds, Clock::time_point now);
    // Handles what poll reported for the descriptors prepare appended from `first` on.
    void serve(const std::vector<pollfd>& fds, std::size_t first, Clock::time_point now);

    static constexpr std::array<uint8_t, 4> PreambleMagic = {'L', 'S', 'F', 'T'};
    static constexpr std::size_t PreambleSize = 4 + 6 + 32 + 8; // magic, MAC, token, offset
    static constexpr std::size_t ConnectionsKept = 256;

private:
    struct Connection {
        int fd = -1;
        uint32_t connectedTo = 0; // our end's address, host order
        protocol::wire::Bytes preamble;
        SimCamera* camera = nullptr; // set once the preamble was accepted
        uint64_t transfer = 0;
    };
    bool readPreamble(Connection& c, Clock::time_point now);
    bool readPayload(Connection& c, Clock::time_point now);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    Find find_;
    std::vector<Connection> connections_; // in the order prepare appended them
    std::vector<uint8_t> buffer_;
};

} // namespace lumen::sim

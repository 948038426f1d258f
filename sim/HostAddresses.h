#pragma once
// Keeps a network interface's IPv4 addresses equal to the addresses the simulated cameras and hosts
// hold now, so that they are real hosts on the segment (they answer ARP, TCP, the web page). Runs
// `ip` from iproute2 with an argument list (no shell), the first addresses in one batch; the
// addresses are the simulator's own validated data. Not thread-safe: the simulator's thread uses it.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace lumen::sim {

class HostAddresses {
public:
    // Throws std::runtime_error when the interface's settings cannot be written.
    explicit HostAddresses(QString interfaceName);
    // Removes every address it added.
    ~HostAddresses();
    HostAddresses(const HostAddresses&) = delete;
    HostAddresses& operator=(const HostAddresses&) = delete;

    // Address -> prefix length. Adds what is new, removes what is gone; throws std::runtime_error
    // when `ip` fails.
    void hold(const std::map<uint32_t, int>& wanted);

private:
    // Adds every address of `wanted` with one run of `ip -batch`; throws std::runtime_error when it
    // fails.
    void addAll(const std::map<uint32_t, int>& wanted);
    void run(const char* verb, uint32_t address, int prefix);

    QString interface_;
    std::map<uint32_t, int> held_;
};

// The prefix length of a contiguous dotted netmask; nothing for anything else.
std::optional<int> prefixLength(const QString& mask);

} // namespace lumen::sim

#include "HostAddresses.h"

#include "camera/Addresses.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace lumen::sim {

std::optional<int> prefixLength(const QString& mask) {
    const auto bits = camera::parseIPv4(mask.trimmed());
    if (!bits)
        return std::nullopt;
    const uint32_t inverted = ~*bits;
    if ((inverted & (inverted + 1)) != 0)
        return std::nullopt; // ones not contiguous from the top
    return std::popcount(*bits);
}

HostAddresses::HostAddresses(QString interfaceName) : interface_(std::move(interfaceName)) {
    // Several cameras share a subnet; without this, removing the first address of a subnet (a
    // camera moving away) would take every other address of that subnet with it.
    const std::string setting =
        "/proc/sys/net/ipv4/conf/" + interface_.toStdString() + "/promote_secondaries";
    std::ofstream out(setting);
    if (!(out << "1\n") || !out.flush())
        throw std::runtime_error("cannot set " + setting);
}

HostAddresses::~HostAddresses() {
    for (const auto& [address, prefix] : held_) {
        try {
            run("del", address, prefix);
        } catch (const std::exception&) {
            // The namespace may already be going away with its interface; nothing is left to undo.
        }
    }
}

void HostAddresses::hold(const std::map<uint32_t, int>& wanted) {
    for (auto it = held_.begin(); it != held_.end();) {
        const auto w = wanted.find(it->first);
        if (w != wanted.end() && w->second == it->second) {
            ++it;
            continue;
        }
        run("del", it->first, it->second);
        it = held_.erase(it);
    }
    for (const auto& [address, prefix] : wanted)
        if (!held_.count(address)) {
            run("add", address, prefix);
            held_[address] = prefix;
        }
}

void HostAddresses::run(const char* verb, uint32_t address, int prefix) {
    const std::string cidr = camera::dottedIPv4(address).toStdString() + "/" + std::to_string(prefix);
    const std::string device = interface_.toStdString();
    std::vector<std::string> words = {"ip", "-4", "address", verb, cidr, "dev", device};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ); error != 0)
        throw std::runtime_error("cannot run ip to set the address " + cidr + ": " + std::strerror(error));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ip could not " + std::string(verb) + " the address " + cidr + " on " +
                                 device);
}

} // namespace lumen::sim

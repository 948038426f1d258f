#include "HostAddresses.h"

#include "camera/Addresses.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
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
    // The first time, every address is new: one run of ip for all of them, so that a segment of
    // hundreds of cameras is ready in a moment rather than after hundreds of runs.
    if (held_.empty() && wanted.size() > 1) {
        addAll(wanted);
        held_ = wanted;
        return;
    }
    // New addresses first: an interface left without any address, even for a moment, loses its
    // routes, and a camera alone in its subnet moving to another address would lose the route to its
    // gateway with them.
    const auto addMissing = [&] {
        for (const auto& [address, prefix] : wanted)
            if (!held_.count(address)) {
                run("add", address, prefix);
                held_[address] = prefix;
            }
    };
    addMissing();
    for (auto it = held_.begin(); it != held_.end();) {
        const auto w = wanted.find(it->first);
        if (w != wanted.end() && w->second == it->second) {
            ++it;
            continue;
        }
        run("del", it->first, it->second);
        it = held_.erase(it);
    }
    addMissing(); // an address whose prefix changed, removed above
}

void HostAddresses::addAll(const std::map<uint32_t, int>& wanted) {
    const std::string device = interface_.toStdString();
    std::string commands;
    for (const auto& [address, prefix] : wanted)
        commands += "address add " + camera::dottedIPv4(address).toStdString() + "/" +
                    std::to_string(prefix) + " dev " + device + "\n";
    // ip reads the commands from a socket rather than a pipe: should it end early, the rest is
    // refused by an error (MSG_NOSIGNAL) instead of a SIGPIPE ending the simulator.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot hand the addresses to ip: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    std::vector<std::string> words = {"ip", "-4", "-batch", "-"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        throw std::runtime_error("cannot run ip to set the addresses: " + std::string(std::strerror(error)));
    }
    for (std::size_t sent = 0; sent < commands.size();) {
        const ssize_t n = ::send(ends[0], commands.data() + sent, commands.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // ip has gone: its status says why
        sent += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ip could not add the " + std::to_string(wanted.size()) + " addresses on " +
                                 device);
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

/*
 * Decides whether this process's network namespace differs from the machine's initial one by
 * comparing the device and inode of /proc namespace links. Two links name the same namespace
 * exactly when both numbers match. Any link that cannot be read counts as not isolated, and the
 * reason is returned in words.
 */
#include "NetworkNamespace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace lumen::sim {

namespace {

struct NamespaceId {
    dev_t device;
    ino_t inode;
    bool operator==(const NamespaceId&) const = default;
};

// stat follows the link to the namespace it names. On failure, `error` gets the path and the errno
// text, and nothing is returned.
std::optional<NamespaceId> namespaceOf(const std::string& process, std::string& error) {
    const std::string link = "/proc/" + process + "/ns/net";
    struct stat info {};
    if (::stat(link.c_str(), &info) != 0) {
        error = "cannot read " + link + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return NamespaceId{info.st_dev, info.st_ino};
}

// Only an exact first line of kthreadd counts; an unreadable comm file gives false.
bool isKernelThreadDaemon(const std::string& process) {
    std::ifstream comm("/proc/" + process + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "kthreadd";
}

// The machine's initial namespace is that of process 1. Where its link may not be read (process 1
// holds capabilities this process lacks), kthreadd's serves: kernel threads never leave it.
std::optional<NamespaceId> initialNamespace(std::string& error) {
    // If process 1 fails, its message stays in `error`. kthreadd's own failure goes to a separate
    // string and is dropped, so the reason reported is process 1's.
    if (auto first = namespaceOf("1", error))
        return first;
    std::string kernelError;
    // Process 2's link is used only when its name reads exactly kthreadd.
    if (isKernelThreadDaemon("2"))
        if (auto kernel = namespaceOf("2", kernelError))
            return kernel;
    return std::nullopt;
}

} // namespace

// Any failure along the way, or a match with the initial namespace, reads as not isolated.
NamespaceCheck checkNetworkNamespace() {
    std::string error;
    const std::optional<NamespaceId> own = namespaceOf("self", error);
    if (!own)
        return {false, error};
    const std::optional<NamespaceId> initial = initialNamespace(error);
    if (!initial)
        return {false, "cannot tell whether this is the machine's own network namespace (" + error + ")"};
    if (*own == *initial)
        return {false, "this is the machine's own network namespace, where the real network is"};
    return {true, {}};
}

} // namespace lumen::sim

#pragma once
// Whether this process runs in a network namespace of its own, apart from the machine's initial one
// (where the real network is). camsim serves on an interface only in such a namespace.

#include <string>

namespace lumen::sim {

struct NamespaceCheck {
    bool isolated = false; // true only when known to differ from the machine's initial namespace
    std::string why;       // when not isolated: why, in words
};

NamespaceCheck checkNetworkNamespace();

} // namespace lumen::sim

#pragma once
// camsim's control socket: a Unix-domain stream socket through which a test driver reads and changes a
// running simulator, one JSON request per line and one JSON reply per line (ControlRequests.h). The
// socket lives in the file system, so a driver in another network namespace reaches it.
// Serves from construction on a thread of its own, any number of connections at once, until stop().
// The thread inherits the creating thread's signal mask.

#include "Simulator.h"

#include <QString>
#include <memory>

namespace lumen::sim {

class ControlServer {
public:
    // Creates the socket at `path` with mode 0600. A stale socket file there (nobody listening) is
    // replaced; anything else at the path, or a socket that cannot be made, throws std::runtime_error
    // saying what to do.
    ControlServer(Simulator& simulator, const QString& path);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Closes every connection, ends the thread and removes the socket file. Idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumen::sim

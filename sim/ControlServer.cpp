/*
 * Serves the control socket from one background thread running a single poll loop. listen()
 * prepares the socket file and a wake pipe. run() waits on both of these and on every open
 * connection. accept() adds connections, receive() splits input into lines and appends one JSON
 * reply per line to the connection's output, and send() drains that output without blocking.
 * stop() writes to the pipe to wake poll and joins the thread; release() then closes the
 * descriptors and removes the socket file only if its inode is still the one bound here.
 * Connection state is touched only by the serving thread.
 */
#include "ControlServer.h"

#include "ControlRequests.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumen::sim {

namespace {

// A request line longer than this is not one of ours; the connection is answered and closed.
constexpr std::size_t MaxRequestBytes = 64 * 1024;

// Every setup error goes through here, so each message begins with the socket path.
[[noreturn]] void failAt(const std::string& path, const std::string& what) {
    throw std::runtime_error("control socket " + path + ": " + what);
}

std::string systemError() {
    return std::strerror(errno);
}

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating zero. A path as long as sun_path itself
    // would leave no room for the zero, so it is refused, and so is an empty path.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        failAt(path, "the path must be 1 to " + std::to_string(sizeof address.sun_path - 1) +
                         " bytes long; choose a shorter one");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// True when a process accepts connections on the socket file.
bool someoneListens(const sockaddr_un& address) {
    // Only a successful connect counts as a listener. Any failure, including failing to create the
    // probe socket, counts as nobody listening, and the file may then be removed.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

// Clears the way for a new socket at the path: only a socket nobody serves on may be removed.
void removeStaleSocket(const std::string& path, const sockaddr_un& address) {
    // Uses lstat rather than stat, so a symbolic link at the path is judged as itself and refused
    // as not a socket instead of being followed.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT)
            failAt(path, "cannot be checked: " + systemError());
        return;
    }
    if (!S_ISSOCK(existing.st_mode))
        failAt(path, "something that is not a socket is already there; remove it or choose another path");
    if (someoneListens(address))
        failAt(path, "another process is serving on it; stop that process or choose another path");
    if (::unlink(path.c_str()) != 0)
        failAt(path, "the stale socket file cannot be removed: " + systemError());
}

// `in` holds received bytes not yet ended by a newline, and `out` holds replies not yet sent. An
// fd of -1 marks a connection that run() should drop.
struct Connection {
    int fd = -1;
    std::string in, out;
    bool closing = false; // close once `out` is sent
};

} // namespace

struct ControlServer::Impl {
    Simulator& simulator;
    std::string path;
    ino_t inode = 0; // of the socket file we made, so stop() removes only ours
    int listenFd = -1;
    // A pipe whose only job is to make poll return when stop() writes into it.
    int wakeRead = -1, wakeWrite = -1;
    std::list<Connection> connections;
    std::thread thread;

    Impl(Simulator& s, std::string p) : simulator(s), path(std::move(p)) {}
    ~Impl() { release(); }

    void listen();
    void release();
    void run();
    void accept();
    void receive(Connection& connection);
    void send(Connection& connection);
    void closeAll();
};

void ControlServer::Impl::listen() {
    const sockaddr_un address = socketAddress(path);
    removeStaleSocket(path, address);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        failAt(path, "cannot make the stop pipe: " + systemError());
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        failAt(path, "cannot open a Unix socket: " + systemError());
    // The umask decides the new file's mode at bind time; no moment exists where others could connect.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is saved right after bind, so the restoring call cannot overwrite it before the
    // message is built.
    const int bindErrno = errno;
    ::umask(previous);
    if (bound != 0)
        failAt(path, "cannot be created: " + std::string(std::strerror(bindErrno)) +
                         "; check that its folder exists and is writable");
    // The inode is recorded only if lstat succeeds. When it fails, inode stays 0 and release()
    // leaves the file in place.
    struct stat made {};
    if (::lstat(path.c_str(), &made) == 0)
        inode = made.st_ino;
    if (::listen(listenFd, 16) != 0)
        failAt(path, "cannot listen: " + systemError());
}

// Closes what listen() opened and removes the socket file, if it is still the one made here.
void ControlServer::Impl::release() {
    // A second call does nothing, because each descriptor is reset to -1 after closing and inode
    // to 0. This lets both stop() and the destructor call it.
    for (int* fd : {&listenFd, &wakeRead, &wakeWrite})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    struct stat now {};
    if (inode && ::lstat(path.c_str(), &now) == 0 && now.st_ino == inode)
        ::unlink(path.c_str());
    inode = 0;
}

void ControlServer::Impl::run() {
    std::vector<pollfd> fds;
    for (;;) {
        // The poll set is rebuilt on each turn: slot 0 is the wake pipe, slot 1 the listener, then
        // one slot per connection in list order. POLLOUT is requested only while a reply waits, so
        // poll does not return on every turn just because a socket is writable.
        fds.assign({{wakeRead, POLLIN, 0}, {listenFd, POLLIN, 0}});
        for (const Connection& c : connections)
            fds.push_back({c.fd, static_cast<short>(c.out.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the wake pipe ends the loop, even with replies still queued; closeAll then
        // drops every connection.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN)
            accept();
        auto polled = fds.begin() + 2;
        // Walks the connections and their poll slots together. Connections accepted during this
        // turn have no slot, so the loop stops at the end of fds and they are first polled on the
        // next turn.
        for (auto c = connections.begin(); c != connections.end() && polled != fds.end(); ++polled) {
            if (polled->revents & (POLLIN | POLLHUP | POLLERR))
                receive(*c);
            // Sending is tried after every receive, not only on POLLOUT, so a reply that was just
            // produced usually leaves in the same turn.
            if (!c->out.empty())
                send(*c);
            // A connection is removed when receive or send has closed its fd, or when a closing
            // connection has sent its last byte.
            if (c->fd < 0 || (c->closing && c->out.empty())) {
                if (c->fd >= 0)
                    ::close(c->fd);
                c = connections.erase(c);
            } else {
                ++c;
            }
        }
    }
    closeAll();
}

void ControlServer::Impl::accept() {
    for (;;) {
        // The listener is non-blocking, so this accepts until accept4 fails, normally with EAGAIN,
        // and a burst of connections all join in one turn.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        connections.push_back({fd, {}, {}, false});
    }
}

// Reads what arrived and answers every complete line; a closed or failed connection gets fd -1.
void ControlServer::Impl::receive(Connection& c) {
    // First drains the socket until EAGAIN, then answers the complete lines. Blank lines, even
    // those holding only spaces, tabs or a carriage return, get no reply. Once closing is set, no
    // further line is answered.
    char buffer[4096];
    for (;;) {
        const ssize_t size = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(c.fd);
            c.fd = -1;
            return;
        }
        if (size < 0)
            break;
        c.in.append(buffer, static_cast<std::size_t>(size));
    }
    for (std::size_t end; !c.closing && (end = c.in.find('\n')) != std::string::npos;) {
        const std::string line = c.in.substr(0, end);
        c.in.erase(0, end + 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // Indent -1 produces a single line, and error_handler_t::replace turns invalid UTF-8 into
        // replacement characters instead of letting dump throw. Each reply is therefore exactly
        // one newline-terminated line.
        c.out += answerControlRequest(simulator, line)
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        c.out += '\n';
    }
    // Only the unterminated remainder counts toward the limit. For example, 70000 bytes without a
    // newline trigger it, while any number of short complete lines never do.
    if (c.in.size() > MaxRequestBytes && !c.closing) {
        c.out += nlohmann::json{{"error", "a request line is longer than " + std::to_string(MaxRequestBytes) +
                                              " bytes; the connection is closed"}}
                     .dump() +
                 '\n';
        c.closing = true;
    }
}

void ControlServer::Impl::send(Connection& c) {
    if (c.fd < 0)
        return;
    // MSG_NOSIGNAL stops a peer that has gone away from raising SIGPIPE. After a partial send, the
    // rest stays in `out` for a later turn.
    const ssize_t sent = ::send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0)
        c.out.erase(0, static_cast<std::size_t>(sent));
    else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
        ::close(c.fd);
        c.fd = -1;
    }
}

void ControlServer::Impl::closeAll() {
    for (const Connection& c : connections)
        if (c.fd >= 0)
            ::close(c.fd);
    connections.clear();
}

ControlServer::ControlServer(Simulator& simulator, const QString& path)
    : impl_(std::make_unique<Impl>(simulator, path.toStdString())) {
    // listen() runs before the thread exists, so a setup failure throws from the constructor with
    // no thread to join.
    impl_->listen();
    impl_->thread = std::thread([this] { impl_->run(); });
}

ControlServer::~ControlServer() {
    stop();
}

void ControlServer::stop() {
    // Only the byte's arrival matters, not its value. If run() has already ended, the thread is
    // still joinable until joined, so join returns at once; release() then runs on every call.
    if (impl_->thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(impl_->wakeWrite, &byte, 1);
        impl_->thread.join();
    }
    impl_->release();
}

} // namespace lumen::sim

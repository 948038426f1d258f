/*
 * Serves each camera's page over plain HTTP on a thread of its own, one connection at a time. The
 * constructor opens the listener and a wake pipe and starts run, which polls both, answers each
 * accepted connection and closes it. The destructor writes to the pipe so run returns, and joins
 * the thread before closing the descriptors. The request text is not parsed: the page depends only
 * on the local address the client connected to.
 */
#include "WebPages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::sim {

namespace {

constexpr int RequestWaitMs = 2000;

// HTTP/1.0 with Content-Length and Connection: close; response(200, "OK", "hi") announces
// Content-Length: 2.
std::string response(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.0 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

WebPages::WebPages(PageFor pageFor, uint16_t port) : pageFor_(std::move(pageFor)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    int pipeFds[2];
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // SO_REUSEADDR lets the port be bound again while connections of an earlier listener are still
    // closing.
    if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(listener_, 16) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("cannot serve the cameras' web pages on TCP port " + std::to_string(port) +
                                 ": " + why);
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    thread_ = std::thread([this] { run(); });
}

WebPages::~WebPages() {
    const char byte = 1;
    // The byte's value does not matter; any readable data on wakeRead_ makes run return.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void WebPages::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

// One request at a time is plenty for a page that a test or a person opens now and then; the wait
// for the request line is bounded so that a silent client cannot stall the server.
void WebPages::answer(int connection) {
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, or until 8192 bytes; each wait lasts at
    // most RequestWaitMs, and a timeout returns without a reply.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
        pollfd wait{connection, POLLIN, 0};
        if (::poll(&wait, 1, RequestWaitMs) <= 0)
            return;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // A closed or failed read still gets an answer, from whatever arrived.
        if (got <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(connection, reinterpret_cast<sockaddr*>(&local), &size);
    const auto page = pageFor_(ntohl(local.sin_addr.s_addr));
    // MSG_NOSIGNAL makes a client that is already gone give an error instead of SIGPIPE.
    const std::string reply = page ? response(200, "OK", page->toStdString())
                                   : response(404, "Not Found", "<html><body>No camera here.</body></html>");
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace lumen::sim

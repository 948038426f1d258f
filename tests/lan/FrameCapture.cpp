/*
 * Captures raw frames in a named network namespace on a background thread. The constructor starts
 * the thread and waits on a promise, so it returns with capture already running, or joins the
 * thread and throws the reason it could not start. run appends each received frame to frames_
 * under the mutex until stopping_ is set. frames() and the destructor both set that flag and join
 * the thread.
 */
#include "FrameCapture.h"

#include "testbed/EnterNamespace.h"

#include <arpa/inet.h>
#include <future>
#include <linux/if_ether.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::lantest {

FrameCapture::FrameCapture(const QString& namespaceName) {
    std::promise<std::string> started;
    auto ready = started.get_future();
    // started is captured by reference; this is sound because the constructor does not return
    // before ready.get() has seen its value.
    thread_ = std::thread([this, namespaceName, &started] {
        int socket = -1;
        try {
            // The namespace is entered on this thread only, so the test's own threads stay where
            // they are.
            testbed::EnterNamespace inside(namespaceName);
            socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
            if (socket < 0)
                throw std::runtime_error("cannot open a packet socket");
            // An empty message means the socket is open; the constructor treats any other text as
            // failure.
            started.set_value({});
            run(socket);
        } catch (const std::exception& e) {
            started.set_value(e.what());
        }
        if (socket >= 0)
            ::close(socket);
    });
    const std::string problem = ready.get();
    if (!problem.empty()) {
        thread_.join();
        throw std::runtime_error(problem);
    }
}

FrameCapture::~FrameCapture() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

void FrameCapture::run(int socket) {
    std::vector<char> buffer(65536);
    while (!stopping_) {
        pollfd wait{socket, POLLIN, 0};
        // The 20 ms timeout bounds how long stopping waits for the thread to notice the flag.
        if (::poll(&wait, 1, 20) <= 0)
            continue;
        // 65536 bytes holds any frame; MSG_DONTWAIT keeps a raced read from blocking past a stop.
        const ssize_t size = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (size > 0) {
            std::lock_guard lock(mutex_);
            frames_.emplace_back(buffer.data(), static_cast<qsizetype>(size));
        }
    }
}

std::vector<QByteArray> FrameCapture::frames() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return frames_;
}

} // namespace lumen::lantest

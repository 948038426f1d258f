#pragma once
// The simulated cameras' web pages: a small HTTP server on TCP port 80 of every address of the
// namespace, answering each connection with a page naming the camera that holds the address it was
// made to. Runs a thread of its own; `pageFor` is called on that thread.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace lumen::sim {

class WebPages {
public:
    // The page's HTML for a connection made to this address; nothing when no camera holds it.
    using PageFor = std::function<std::optional<QString>(uint32_t localAddress)>;

    // Starts serving; throws std::runtime_error when the port cannot be opened.
    WebPages(PageFor pageFor, uint16_t port = 80);
    ~WebPages();
    WebPages(const WebPages&) = delete;
    WebPages& operator=(const WebPages&) = delete;

private:
    void run();
    void answer(int connection);

    PageFor pageFor_;
    int listener_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::thread thread_;
};

} // namespace lumen::sim

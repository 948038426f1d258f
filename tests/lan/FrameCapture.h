#pragma once
// Captures every frame on every interface of a network namespace (a test bed's switch sees all of its
// segments), on a thread of its own, from construction until frames() is called.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace lumen::lantest {

class FrameCapture {
public:
    // Throws std::runtime_error when the capture cannot start.
    explicit FrameCapture(const QString& namespaceName);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Stops the capture and returns what it saw.
    std::vector<QByteArray> frames();

private:
    void run(int socket);

    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<QByteArray> frames_;
};

} // namespace lumen::lantest

#pragma once
// The time left to send a firmware image to the cameras of a run: the bytes still to go, at the rate
// at which the cameras together have taken bytes since the first of them was seen. Cameras waiting for
// their turn count whole; a camera that needs no more (it holds every byte, or left the run) counts
// nothing. Plain values: the caller passes the clock, so that the sums are the same in a test.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumen::app {

class TransferEstimate {
public:
    // A new run of `cameras` cameras, each to be sent `payloadSize` bytes.
    void start(std::size_t cameras, std::uint64_t payloadSize);
    // Camera `camera` holds `bytes` of the payload at `nowMs` (a resumed transfer starts where it was).
    void held(std::size_t camera, std::uint64_t bytes, std::int64_t nowMs);
    // The camera needs no more bytes.
    void done(std::size_t camera);

    std::uint64_t bytesLeft() const;
    // Whole seconds left at the rate seen so far; nothing until bytes have moved for a moment.
    std::optional<std::int64_t> secondsLeft(std::int64_t nowMs) const;

private:
    struct Camera {
        std::optional<std::uint64_t> first; // what it held when first seen in this run
        std::uint64_t held = 0;
        bool done = false;
    };
    std::vector<Camera> cameras_;
    std::uint64_t payloadSize_ = 0;
    std::optional<std::int64_t> firstMs_;
};

} // namespace lumen::app

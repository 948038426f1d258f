/*
 * Keeps per-camera byte counts for one firmware run and turns them into bytes and seconds left.
 * start resets everything, held and done feed it, and camera indexes past the run's size are
 * ignored.
 */
#include "app/TransferEstimate.h"

#include <algorithm>

namespace lumen::app {

namespace {
// A rate from less time than this swings too much to show.
constexpr std::int64_t SteadyAfterMs = 500;
} // namespace

void TransferEstimate::start(std::size_t cameras, std::uint64_t payloadSize) {
    cameras_.assign(cameras, Camera{});
    payloadSize_ = payloadSize;
    firstMs_.reset();
}

void TransferEstimate::held(std::size_t camera, std::uint64_t bytes, std::int64_t nowMs) {
    if (camera >= cameras_.size())
        return;
    Camera& seen = cameras_[camera];
    if (!seen.first)
        seen.first = bytes;
    // Clamping to the payload keeps payloadSize_ - held in bytesLeft from wrapping below zero.
    seen.held = std::min(bytes, payloadSize_);
    if (!firstMs_)
        firstMs_ = nowMs;
}

void TransferEstimate::done(std::size_t camera) {
    if (camera < cameras_.size())
        cameras_[camera].done = true;
}

std::uint64_t TransferEstimate::bytesLeft() const {
    std::uint64_t left = 0;
    for (const Camera& camera : cameras_)
        if (!camera.done)
            left += payloadSize_ - camera.held;
    return left;
}

std::optional<std::int64_t> TransferEstimate::secondsLeft(std::int64_t nowMs) const {
    if (!firstMs_ || nowMs - *firstMs_ < SteadyAfterMs)
        return std::nullopt;
    std::uint64_t sent = 0;
    for (const Camera& camera : cameras_)
        if (camera.first)
            sent += camera.held - std::min(camera.held, *camera.first);
    // Bytes a camera already held when first seen do not count toward the rate, so a resumed
    // transfer does not look fast.
    if (sent == 0)
        return std::nullopt;
    const double bytesPerMs = double(sent) / double(nowMs - *firstMs_);
    const double ms = double(bytesLeft()) / bytesPerMs;
    // Rounds up. 1000 bytes sent in 1000 ms is 1 byte/ms, so 2500 bytes left take 2500 ms, and
    // (2500 + 999) / 1000 gives 3 seconds.
    return static_cast<std::int64_t>((ms + 999.0) / 1000.0);
}

} // namespace lumen::app

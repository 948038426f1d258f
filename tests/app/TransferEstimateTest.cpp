// The time the transfers of a firmware run still take, from the bytes the cameras hold.

#include "app/TransferEstimate.h"

#include <gtest/gtest.h>

namespace lumen::app {
namespace {

TEST(TransferEstimate, CountsWaitingCamerasWholeAndTakesTheRateFromBytesSentInThisRunOnly) {
    TransferEstimate estimate;
    estimate.start(3, 1000);
    EXPECT_EQ(estimate.bytesLeft(), 3000u);
    EXPECT_EQ(estimate.secondsLeft(5000), std::nullopt) << "no byte has moved";

    // Camera 0 resumes where an earlier run stopped: the 400 bytes it held are no part of the rate.
    estimate.held(0, 400, 0);
    estimate.held(0, 500, 200);
    EXPECT_EQ(estimate.secondsLeft(200), std::nullopt) << "too soon for a steady rate";
    estimate.held(0, 600, 1000);
    // 200 bytes in a second; 400 + 1000 + 1000 bytes to go.
    EXPECT_EQ(estimate.bytesLeft(), 2400u);
    EXPECT_EQ(estimate.secondsLeft(1000), 12);

    // Camera 2 left the run (skipped, refused): its bytes are no longer to go.
    estimate.done(2);
    EXPECT_EQ(estimate.secondsLeft(1000), 7);
    // A second camera's bytes count toward the rate beside the first's.
    estimate.held(1, 0, 1000);
    estimate.held(1, 200, 2000);
    estimate.held(0, 800, 2000);
    EXPECT_EQ(estimate.bytesLeft(), 1000u);
    EXPECT_EQ(estimate.secondsLeft(2000), 4); // 600 bytes in 2 s
    estimate.done(0);
    estimate.done(1);
    EXPECT_EQ(estimate.bytesLeft(), 0u);

    estimate.start(1, 1000);
    EXPECT_EQ(estimate.bytesLeft(), 1000u) << "a new run starts afresh";
    EXPECT_EQ(estimate.secondsLeft(9000), std::nullopt);
}

} // namespace
} // namespace lumen::app

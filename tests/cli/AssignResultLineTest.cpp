// One camera's line of `lumenstride assign`: only a camera the run really changed shows the arrow to
// its new address; one that was never given it says it kept its own.
#include "cli/AssignResultLine.h"

#include <gtest/gtest.h>

using namespace lumen;
namespace results = tasks::results;

TEST(AssignResultLine, OnlyACameraGivenItsNewAddressShowsTheArrow) {
    // Restarted with its new settings: the arrow, whatever came of the wait.
    tasks::CameraResult r{"0.5.93.1.2.3", "KRV-612", "10.77.0.60", "10.77.0.100", results::DidNotComeBack};
    r.restarted = true;
    EXPECT_EQ(cli::assignResultLine(r), "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  did not come back");
    // Never given the address: it still answers at its old one.
    r.restarted = false;
    r.result = results::WrongPassword;
    EXPECT_EQ(cli::assignResultLine(r),
              "00:05:5D:01:02:03  10.77.0.60 kept (wanted 10.77.0.100)  wrong password");
}

// The one address guard every request passes before anything is sent: which target each kind of
// request needs, and what the user is told when it is missing.
#include "camera/RequestChannel.h"
#include "SimFixture.h"

#include <gtest/gtest.h>

namespace lumen::camera {
namespace {

using Needs = RequestChannel::Needs;

TEST(RequestChannel, TheAddressGuardStopsWhatNoCameraCouldAnswer) {
    struct Case {
        const char* why;
        QString ip;
        QString mac;
        Needs needs;
        std::optional<Failure> refused;
    };
    const QString Mac = QStringLiteral("0.5.93.1.2.3");
    const Case cases[] = {
        // Every request: an address given must be one; none at all goes to the segment.
        {"an address", "192.168.0.20", "", Needs::UsableAddress, std::nullopt},
        {"spaces around it are not part of it", " 192.168.0.20 ", "", Needs::UsableAddress, std::nullopt},
        {"no address: the segment", "", "", Needs::UsableAddress, std::nullopt},
        {"a text that is no address", "192.168.0.300", Mac, Needs::UsableAddress, Failure::BadAddress},
        // A login names the camera somehow: by MAC, by address, or it is told which is missing.
        {"a login by MAC alone", "", Mac, Needs::SomeTarget, std::nullopt},
        {"a login by address alone", "192.168.0.20", "", Needs::SomeTarget, std::nullopt},
        {"a login to nobody", "", "", Needs::SomeTarget, Failure::NoMac},
        {"a login to a text that is no address", "camera", "", Needs::SomeTarget, Failure::BadAddress},
        // SetNetwork goes by MAC; an address given must still be one.
        {"SetNetwork without a MAC", "192.168.0.20", "", Needs::Mac, Failure::NoMac},
        {"SetNetwork by MAC", "", Mac, Needs::Mac, std::nullopt},
        {"SetNetwork by MAC to a text that is no address", "x", Mac, Needs::Mac, Failure::BadAddress},
        // An address probe asks about an address, whatever the MAC.
        {"a probe of no address", "", Mac, Needs::Address, Failure::BadAddress},
        {"a probe of an address", "10.0.0.1", "", Needs::Address, std::nullopt},
    };
    const ClientSettings settings = simtest::quickSettings(9); // nothing is sent
    for (const Case& c : cases) {
        RequestChannel channel(settings, std::make_shared<ClientMemory>());
        channel.setAddress(c.ip);
        channel.setMac(c.mac);
        const auto problem = channel.unreachable(c.needs);
        ASSERT_EQ(problem.has_value(), c.refused.has_value()) << c.why;
        if (problem) {
            EXPECT_EQ(problem->failure, *c.refused) << c.why;
        }
    }
}

TEST(RequestChannel, MessagesNameTheCameraByItsAddressOrElseItsMac) {
    const ClientSettings settings = simtest::quickSettings(9);
    RequestChannel channel(settings, std::make_shared<ClientMemory>());
    channel.setMac(QStringLiteral("0.5.93.1.2.3"));
    EXPECT_EQ(channel.cameraText(Failure::NoAnswer), "0.5.93.1.2.3");
    channel.setAddress(QStringLiteral(" 192.168.0.20"));
    EXPECT_EQ(channel.cameraText(Failure::NoAnswer), "192.168.0.20");
    channel.setAddress(QStringLiteral("192.168.0.300"));
    EXPECT_EQ(channel.cameraText(Failure::BadAddress), "192.168.0.300") << "the text the user typed";
}

} // namespace
} // namespace lumen::camera

// Every datagram of a login, a session's writes and an account change, captured on the way: neither
// the old nor the new password may appear in them in any encoding, nor any value written.
#include "SecretEncodings.h"
#include "SimFixture.h"
#include "UdpRelay.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace lumen;

TEST(Secrecy, PasswordsNeverTravel) {
    const QString oldPassword = "Old-Secret-91", newPassword = "New-Secret-42";
    simtest::SimSegment seg(nlohmann::json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03",
        "ip": "192.168.0.20", "admin": {"id": "admin", "password": "Old-Secret-91"}}]})"));
    simtest::UdpRelay relay(seg.sim.port());
    camera::CameraClient cam(simtest::quickSettings(relay.port()));

    cam.Search();
    cam.DeviceIndex(0);
    cam.RemoteMAC(cam.DeviceMAC());
    cam.RemoteIP(cam.DeviceIP());
    cam.UseLoginInfo(0, cam.LoginInfo(cam.DeviceLoginParam()));
    ASSERT_EQ(cam.CheckLogin("admin", oldPassword), -1);
    cam.LoginID("admin");
    cam.LoginPassword(oldPassword);
    cam.ChangeAccount("admin", newPassword);
    cam.SetItem(28, "9.9.9.9", 7);
    cam.SetItem(49, "", 0);
    ASSERT_TRUE(seg.sim.passwordIs("00:05:5D:01:02:03", newPassword));
    cam.Search(); // the account change gave the camera new login info
    cam.DeviceIndex(0);
    cam.UseLoginInfo(0, cam.LoginInfo(cam.DeviceLoginParam()));
    ASSERT_EQ(cam.CheckLogin("admin", newPassword), -1);

    const auto datagrams = relay.captured();
    ASSERT_GT(datagrams.size(), 10u);
    const auto carries = [&](const QByteArray& text) { return simtest::anyCarries(datagrams, text); };
    EXPECT_TRUE(carries("admin")) << "the capture sees what does travel in the clear: the login id";
    EXPECT_FALSE(carries("9.9.9.9")) << "values written in a session travel sealed";
    for (const QString& secret : {oldPassword, newPassword})
        for (const QByteArray& form : simtest::secretEncodings(secret))
            EXPECT_FALSE(carries(form)) << "found " << form.toStdString();
}

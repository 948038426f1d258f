// A camera on a wire takes a firmware transfer at its own address, done by hand from the bed's
// workstation namespace: offer in a session, TCP transfer, trial boot, confirmation. A connection to
// another camera's address that names this camera is closed without a byte written: on a real network
// it would have reached another device, and camsim serves every camera from one listener.

#include "../sim/FirmwareClient.h"
#include "camera/CameraItems.h"
#include "testbed/EnterNamespace.h"
#include "testbed/FirmwareCameras.h"
#include "testbed/LanBed.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace lumen;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;
namespace wire = protocol::wire;
using wire::Field;

namespace {

constexpr int FirstHost = 30;
constexpr std::size_t PayloadBytes = 256 * 1024;

wire::Mac macBytes(const std::string& text) {
    wire::Mac mac{};
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<uint8_t>(std::stoul(text.substr(3 * i, 2), nullptr, 16));
    return mac;
}

// camsim's view of the camera once `until` holds it, or the last view after `timeoutMs`.
json firmwareWhen(const QString& control, const std::string& mac,
                  const std::function<bool(const json&)>& until, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    json view = testbed::firmwareOf(control, mac);
    while (!(view.is_object() && until(view)) && !deadline.hasExpired()) {
        QThread::msleep(20);
        view = testbed::firmwareOf(control, mac);
    }
    return view;
}

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()

TEST(FirmwareLan, ACameraTakesATransferAtItsOwnAddressOnly) {
    const firmware::KeyPair signer = firmware::generateKeyPair();
    LanBed bed(std::vector<json>{testbed::firmwareCameras(signer.publicKey, 2, FirstHost, "1.0.0",
                                                          {{"boot_ms", 200}, {"anti_rollback", 3}})});
    REQUIRE_BED(bed);
    const QString control = bed.value("CONTROL_0");
    const std::string other = testbed::firmwareCameraMac(0), target = testbed::firmwareCameraMac(1);
    const std::string otherIp = testbed::firmwareCameraIp(0, FirstHost).toStdString();
    const std::string targetIp = testbed::firmwareCameraIp(1, FirstHost).toStdString();
    const simtest::TestImage image =
        simtest::makeImage(signer, {testbed::FirmwareModel}, "2.0.0", 5, PayloadBytes);

    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    simtest::FirmwareClient client(camera::items::ConfigPort, macBytes(target), targetIp.c_str());
    ASSERT_TRUE(client.login()) << "a session with the camera at its own address";
    const auto accepted = client.offer(image);
    ASSERT_TRUE(accepted && !accepted->has(Field::ErrorCode) && accepted->has(Field::TransferToken))
        << "an offer on the wire is taken, not refused as Unavailable";
    const uint16_t port = *accepted->u16(Field::TransferPort);
    const wire::Bytes token = *accepted->get(Field::TransferToken);

    const json offered = testbed::firmwareOf(control, target),
               otherBefore = testbed::firmwareOf(control, other);
    ASSERT_EQ(offered["state"], "receiving") << offered.dump();
    simtest::sendTransfer(port, macBytes(target), token, 0, image.payload, true, otherIp.c_str());
    EXPECT_EQ(testbed::firmwareOf(control, target), offered) << "fed through another camera's address";
    EXPECT_EQ(testbed::firmwareOf(control, other), otherBefore);

    // The token was not used up by the refused connection: it still opens the right one.
    simtest::sendTransfer(port, macBytes(target), token, 0, image.payload, true, targetIp.c_str());
    const json trial = firmwareWhen(control, target, [](const json& v) {
        return v["state"] == "awaiting_confirmation" && v["silent"] == false;
    });
    ASSERT_EQ(trial["running"], "2.0.0") << trial.dump();
    ASSERT_TRUE(client.login()) << "a new session after the restart";
    const auto confirmed = client.request(wire::Op::FirmwareConfirm);
    ASSERT_TRUE(confirmed);
    EXPECT_FALSE(confirmed->has(Field::ErrorCode));
    const json after = testbed::firmwareOf(control, target);
    EXPECT_EQ(after["running"], "2.0.0");
    EXPECT_EQ(after["state"], "idle");
    EXPECT_EQ(after["last_outcome"], "confirmed");
    EXPECT_EQ(testbed::firmwareOf(control, other)["running"], "1.0.0");
}

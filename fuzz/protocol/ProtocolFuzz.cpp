// libFuzzer target for the protocol decoders of both sides: the datagram codec, the tag locator, and
// a simulated camera interpreting whatever decodes as a request.
#include "SimCamera.h"
#include "camera/Auth.h"
#include "camera/Wire.h"

#include <cstdlib>

using namespace lumen;
namespace wire = camera::wire;

namespace {

sim::SimCamera& cameraUnderTest() {
    static sim::SimCamera camera([] {
        sim::CameraConfig c;
        c.mac = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
        c.ip = "192.168.0.20";
        c.items = sim::defaultItems();
        c.lockoutAfter = 0;
        return c;
    }());
    return camera;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto offset = wire::tagOffset(datagram);
    const auto message = wire::decode(datagram);
    if (offset && !message)
        std::abort(); // the tag locator must not accept what the decoder rejects
    if (!message)
        return 0;
    // Whatever decodes re-encodes to a datagram that decodes to the same message.
    const auto again = wire::encode(*message);
    if (!again)
        std::abort();
    const auto back = wire::decode(*again);
    if (!back || back->fields != message->fields || back->header.requestId != message->header.requestId)
        std::abort();
    camera::auth::verify(datagram, camera::auth::Key{});
    if (!message->header.isReply() && cameraUnderTest().addressedBy(message->header))
        cameraUnderTest().handle(*message, datagram, sim::Clock::now());
    return 0;
}

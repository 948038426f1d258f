// libFuzzer target for the protocol's decoders on both sides. The first byte chooses what the rest is:
//   0: a datagram for the codec, held to the plain reference codec of tests/protocol, and for a
//      simulated camera (clear requests, logins, forged sealed ones);
//   1: the inner body of a sealed request in a real session with that camera, so the handlers behind
//      the login are reached (the target logs in once, the way a client does);
//   2: the inner body of a sealed reply, opened and read the way the client reads replies, and held to
//      the reference codec too.
#include "ReferenceCodec.h"
#include "SimCamera.h"
#include "protocol/Auth.h"
#include "protocol/Cpace.h"
#include "protocol/SessionCrypto.h"
#include "protocol/Wire.h"

#include <cstdlib>

using namespace lumen;
namespace wire = protocol::wire;

namespace {

const wire::Mac CameraMac = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
constexpr uint32_t Source = 0x7f000001;

sim::SimCamera& cameraUnderTest() {
    static sim::SimCamera camera([] {
        sim::CameraConfig c;
        c.mac = CameraMac;
        c.ip = "192.168.0.20";
        c.items = sim::defaultItems();
        c.lockoutAfter = 0;
        return c;
    }());
    return camera;
}

struct Session {
    wire::Bytes ticket;
    protocol::SessionKeys keys{};
    uint64_t sequence = 1;
};

// Logs in as the client does: LoginStart, then the CPace exchange, checking the camera's confirmation.
Session logIn() {
    Session out;
    wire::Message start;
    start.header.op = wire::Op::LoginStart;
    start.header.mac = CameraMac;
    start.setText(wire::Field::LoginId, "admin");
    const auto started = wire::decode(*cameraUnderTest().handle(start, Source, sim::Clock::now()).reply);
    protocol::auth::Salt salt;
    std::copy_n(started->get(wire::Field::Salt)->begin(), 16, salt.begin());
    const auto key = protocol::auth::deriveKey(
        "admin", salt, {*started->u32(wire::Field::KdfOps), *started->u32(wire::Field::KdfMem)});
    const auto sid = protocol::auth::randomBytes<16>();
    const std::string id = "admin";
    protocol::cpace::CpaceParty party(
        protocol::cpace::Role::Initiator, *key, sid,
        protocol::cpace::channelIdentifier(std::span(reinterpret_cast<const uint8_t*>(id.data()), id.size()),
                                           CameraMac));
    wire::Message exchange;
    exchange.header.op = wire::Op::LoginExchange;
    exchange.header.mac = CameraMac;
    exchange.setText(wire::Field::LoginId, id);
    exchange.set(wire::Field::Sid, wire::Bytes(sid.begin(), sid.end()));
    exchange.set(wire::Field::Share, wire::Bytes(party.share().begin(), party.share().end()));
    const auto exchanged = wire::decode(*cameraUnderTest().handle(exchange, Source, sim::Clock::now()).reply);
    protocol::cpace::Element share;
    std::copy_n(exchanged->get(wire::Field::Share)->begin(), 32, share.begin());
    protocol::cpace::Tag confirmation;
    std::copy_n(exchanged->get(wire::Field::Confirmation)->begin(), 64, confirmation.begin());
    const auto isk = party.finish(share);
    if (!isk || !party.peerConfirmed(confirmation))
        std::abort();
    out.keys = protocol::sessionKeys(*isk);
    out.ticket = *exchanged->get(wire::Field::Ticket);
    return out;
}

Session& session() {
    static Session s = logIn();
    return s;
}

std::map<uint16_t, wire::Bytes> fieldMap(const std::vector<protocol::testing::ReferenceField>& fields) {
    std::map<uint16_t, wire::Bytes> out;
    for (const auto& field : fields)
        out[field.type] = field.value;
    return out;
}

// The real codec and the reference agree on whether a datagram is malformed and on what it holds.
void compareWithReference(std::span<const uint8_t> datagram, const std::optional<wire::Message>& message) {
    const protocol::testing::Bytes bytes(datagram.begin(), datagram.end());
    const auto model = protocol::testing::referenceDecode(bytes);
    if (message.has_value() != model.has_value())
        std::abort();
    if (message) {
        if (fieldMap(model->fields) != message->fields ||
            static_cast<uint8_t>(message->header.op) != model->opcode ||
            message->header.flags != model->flags || message->header.requestId != model->requestId ||
            message->header.mac != model->mac || message->header.ip != model->ip ||
            wire::encode(*message) != protocol::testing::referenceEncode(*model))
            std::abort();
    }
    if (wire::unsupportedVersionReply(datagram) != protocol::testing::referenceVersionReply(bytes))
        std::abort();
}

void datagramToCamera(std::span<const uint8_t> datagram) {
    const auto message = wire::decode(datagram);
    compareWithReference(datagram, message);
    if (!message)
        return;
    // Whatever decodes re-encodes to a datagram that decodes to the same message.
    const auto again = wire::encode(*message);
    if (!again)
        std::abort();
    const auto back = wire::decode(*again);
    if (!back || back->fields != message->fields || back->header.requestId != message->header.requestId)
        std::abort();
    if (!message->header.isReply() && cameraUnderTest().addressedBy(message->header))
        cameraUnderTest().handle(*message, Source, sim::Clock::now());
}

void sealedRequest(std::span<const uint8_t> inner) {
    Session& s = session();
    wire::Message outer;
    outer.header.op = wire::Op::Secure;
    outer.header.mac = CameraMac;
    wire::Bytes associated = wire::associatedHeader(outer.header);
    associated.insert(associated.end(), s.ticket.begin(), s.ticket.end());
    outer.set(wire::Field::Ticket, s.ticket);
    outer.set(wire::Field::Sealed, protocol::seal(s.keys.toCamera, inner, associated));
    const auto result = cameraUnderTest().handle(outer, Source, sim::Clock::now());
    // A Restart among the inputs ends the session: log in again so later inputs still get past it.
    const auto reply = result.reply ? wire::decode(*result.reply) : std::nullopt;
    if (reply && reply->u16(wire::Field::ErrorCode) == static_cast<uint16_t>(wire::ErrorCode::SessionUnknown))
        s = logIn();
}

void sealedReply(std::span<const uint8_t> inner) {
    Session& s = session();
    wire::Message outer;
    outer.header.op = wire::Op::Secure;
    outer.header.flags = wire::FlagReply;
    const auto sealed = protocol::seal(s.keys.toClient, inner, wire::associatedHeader(outer.header));
    const auto opened = protocol::open(s.keys.toClient, sealed, wire::associatedHeader(outer.header));
    if (!opened || !std::equal(opened->begin(), opened->end(), inner.begin(), inner.end()))
        std::abort();
    const auto fields = wire::decodeFields(*opened);
    const auto model = protocol::testing::referenceDecodeBody(*opened);
    if (fields.has_value() != model.has_value() || (fields && *fields != fieldMap(*model)))
        std::abort();
    if (fields) {
        wire::Message reply;
        reply.fields = *fields;
        // What the client reads of a reply.
        (void)reply.u64(wire::Field::Seq);
        (void)reply.u16(wire::Field::ErrorCode);
        (void)reply.u32(wire::Field::RetryAfter);
        (void)reply.text(wire::Field::Value);
        (void)reply.u8(wire::Field::Applied);
        (void)reply.u8(wire::Field::SupportedVersion);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        datagramToCamera(rest);
        break;
    case 1:
        sealedRequest(rest);
        break;
    default:
        sealedReply(rest);
        break;
    }
    return 0;
}

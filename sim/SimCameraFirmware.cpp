// The firmware update's requests on a simulated camera's side; the slots and their state machine are
// FirmwareSlots'.
#include "SimCamera.h"

namespace lumen::sim {

namespace wire = protocol::wire;
using wire::Field;

namespace {

void refuse(wire::Message& reply, wire::FirmwareRefusal why) {
    reply.header.flags |= wire::FlagError;
    reply.setU16(Field::ErrorCode, static_cast<uint16_t>(wire::ErrorCode::FirmwareRefused));
    reply.setU8(Field::FirmwareRefusal, static_cast<uint8_t>(why));
}

} // namespace

void SimCamera::tick(Clock::time_point now) {
    firmware_.advance(now);
    if (firmware_.takeRestarted()) {
        restart(now);
        rebootUntil_ = {}; // the firmware's own boot time counts (FirmwareSlots::silent)
    }
}

void SimCamera::firmwareRequest(const Message& inner, Message& reply, Clock::time_point now) {
    switch (inner.header.op) {
    case wire::Op::FirmwareOffer: {
        const wire::Bytes* head = inner.get(Field::FirmwareHead);
        if (!head) {
            reply.header.flags |= wire::FlagError;
            reply.setU16(Field::ErrorCode, static_cast<uint16_t>(ErrorCode::BadRequest));
            return;
        }
        if (transferPort_ == 0) {
            refuse(reply, wire::FirmwareRefusal::Unavailable);
            return;
        }
        const auto answer = firmware_.offer(*head, now);
        if (const auto* why = std::get_if<wire::FirmwareRefusal>(&answer)) {
            refuse(reply, *why);
            return;
        }
        const auto& accepted = std::get<FirmwareSlots::Accepted>(answer);
        reply.setU64(Field::FirmwareOffset, accepted.offset);
        if (!accepted.token.empty()) {
            reply.set(Field::TransferToken, accepted.token);
            reply.setU16(Field::TransferPort, transferPort_);
        }
        // With every byte held, verification ran already: a good image boots once this reply is out
        // (the next tick ends the session).
        return;
    }
    case wire::Op::FirmwareStatus:
        firmware_.describe(reply, now);
        return;
    case wire::Op::FirmwareConfirm:
        if (const auto why = firmware_.confirm(now))
            refuse(reply, *why);
        return;
    default:
        return;
    }
}

} // namespace lumen::sim

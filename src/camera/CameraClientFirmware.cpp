// CameraClient's firmware update requests (docs/protocol.md, "Firmware update"): all sealed in the
// session of the account set with LoginID/LoginPassword, which is logged into again by itself after
// the camera restarted.
#include "camera/CameraClient.h"

#include "camera/CameraError.h"
#include "camera/FirmwareSender.h"
#include "camera/MessageText.h"
#include "camera/Text.h"

namespace lumen::camera {

namespace {

// Yields a refusal only when the reply's error code is FirmwareRefused; a refusal field that is
// absent then reads as 0.
std::optional<wire::FirmwareRefusal> firmwareRefusalIn(const wire::Message& reply) {
    if (reply.u16(wire::Field::ErrorCode) != uint16_t(wire::ErrorCode::FirmwareRefused))
        return std::nullopt;
    return static_cast<wire::FirmwareRefusal>(reply.u8(wire::Field::FirmwareRefusal).value_or(0));
}

} // namespace

// Throws when the channel has no target at all. Otherwise it sends a sealed request as the
// LoginID/LoginPassword account. A reply holding a firmware refusal is returned even though its
// problem is set, so callers read the refusal from it; every other problem throws through require.
wire::Message CameraClient::firmwareRequest(wire::Op op, const wire::Message& fields, const QString& what) {
    require(channel_.unreachable(RequestChannel::Needs::SomeTarget), what);
    CameraSession::Sealed answer = session_.sealedAsAccount(op, fields);
    // A firmware refusal is the camera's answer, for the caller to read; any other problem is not.
    if (answer.problem && !firmwareRefusalIn(answer.reply))
        require(answer.problem, what);
    return answer.reply;
}

FirmwareOfferReply CameraClient::OfferFirmware(const QByteArray& head) {
    wire::Message fields;
    fields.set(wire::Field::FirmwareHead, wire::Bytes(head.begin(), head.end()));
    const wire::Message reply = firmwareRequest(wire::Op::FirmwareOffer, fields, tr("Offering the firmware"));
    FirmwareOfferReply offer;
    // A refusal ends the offer at once, with no offset and no ticket.
    if ((offer.refusal = firmwareRefusalIn(reply)))
        return offer;
    // A camera that names no offset is read as offering offset 0.
    offer.offset = reply.u64(wire::Field::FirmwareOffset).value_or(0);
    const wire::Bytes* token = reply.get(wire::Field::TransferToken);
    const auto port = reply.u16(wire::Field::TransferPort);
    // A ticket is made only when the reply carries both a token and a port; without either, the
    // offer has neither a refusal nor a ticket.
    if (token && port) {
        FirmwareTicket ticket;
        // The ticket is bound to the camera of the session that received the offer.
        ticket.mac = session_.camera();
        // Over a segment one endpoint takes every camera's transfers; on a LAN the camera itself.
        ticket.host = settings_.lanMode ? channel_.addressText() : settings_.segmentHost.toString();
        ticket.port = *port;
        ticket.token = *token;
        ticket.offset = offer.offset;
        offer.ticket = std::move(ticket);
    }
    return offer;
}

FirmwareStatusReply CameraClient::FirmwareStatus() {
    const wire::Message reply =
        firmwareRequest(wire::Op::FirmwareStatus, wire::Message{}, tr("Reading the firmware's state"));
    FirmwareStatusReply status;
    // Every absent field reads as 0 or empty text, so a terse reply gives a zeroed status rather
    // than an error.
    status.state = static_cast<wire::FirmwareState>(reply.u8(wire::Field::FirmwareState).value_or(0));
    status.runningVersion = fromUtf8(reply.text(wire::Field::RunningVersion));
    status.runningRollback = reply.u64(wire::Field::RunningRollback).value_or(0);
    status.otherSlot = static_cast<wire::SlotState>(reply.u8(wire::Field::OtherSlot).value_or(0));
    status.otherVersion = fromUtf8(reply.text(wire::Field::OtherVersion));
    status.lastOutcome = static_cast<wire::UpdateOutcome>(reply.u8(wire::Field::LastOutcome).value_or(0));
    status.offset = reply.u64(wire::Field::FirmwareOffset).value_or(0);
    status.payloadSize = reply.u64(wire::Field::PayloadSize).value_or(0);
    status.confirmWithinMs = reply.u32(wire::Field::ConfirmWithin).value_or(0);
    return status;
}

bool CameraClient::ConfirmFirmware() {
    const wire::Message reply =
        firmwareRequest(wire::Op::FirmwareConfirm, wire::Message{}, tr("Confirming the new firmware"));
    // False only for a firmware refusal; any other problem has already thrown inside
    // firmwareRequest.
    return !firmwareRefusalIn(reply);
}

TransferEnd CameraClient::SendFirmware(const FirmwareTicket& ticket, const QString& imagePath,
                                       std::uint64_t payloadStart, std::uint64_t payloadSize,
                                       const TransferProgressFn& progress) {
    // The transfer takes only the ticket and these arguments. None of this client's channel,
    // session or settings reach it, so it can run from any ticket that OfferFirmware returned.
    return sendPayload(ticket, imagePath, payloadStart, payloadSize, progress);
}

} // namespace lumen::camera

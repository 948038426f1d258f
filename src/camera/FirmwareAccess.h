#pragma once
// What a client learns and hands over in a firmware update (docs/protocol.md, "Firmware update"):
// the camera's answer to an offer, its status, and the ticket for one TCP transfer. Plain values.

#include "camera/ProtocolNames.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace lumen::camera {

// The most header, manifest and signature an offer carries: its sealed request must fit one datagram.
inline constexpr std::size_t MaxFirmwareHeadSize = 850;

// One TCP transfer the camera authorised: where to connect, and the preamble's token and offset.
struct FirmwareTicket {
    wire::Mac mac{};
    QString host; // the camera's address (LAN), or the segment endpoint's
    std::uint16_t port = 0;
    wire::Bytes token; // 32 bytes, good for one connection
    std::uint64_t offset = 0;
};

struct FirmwareOfferReply {
    // Set when the camera refuses the image; nothing else then counts.
    std::optional<wire::FirmwareRefusal> refusal;
    std::uint64_t offset = 0;             // payload bytes the camera holds already
    std::optional<FirmwareTicket> ticket; // none when every byte is held (the camera installs at once)
};

struct FirmwareStatusReply {
    wire::FirmwareState state = wire::FirmwareState::Idle;
    QString runningVersion;
    std::uint64_t runningRollback = 0;
    wire::SlotState otherSlot = wire::SlotState::Empty;
    QString otherVersion;
    wire::UpdateOutcome lastOutcome = wire::UpdateOutcome::None;
    std::uint64_t offset = 0;          // payload bytes held, while an image is held in part or whole
    std::uint64_t payloadSize = 0;     // of the image held (0 when none)
    std::uint32_t confirmWithinMs = 0; // while on trial
};

// Called while a transfer runs with the payload bytes the camera has taken so far (from the ticket's
// offset on, as far as the sender can tell); returning false stops the transfer at once, leaving what
// the camera has written for the next offer to resume from.
using TransferProgressFn = std::function<bool(std::uint64_t bytesTaken)>;

// How a transfer ended.
enum class TransferEnd {
    Sent,    // every byte went out and the camera closed the connection
    Dropped, // the connection failed or closed early: offer again to resume
    Stopped, // the progress function asked to stop
};

// The camera's refusal as the user reads it: what it means and what to do.
QString refusalText(wire::FirmwareRefusal refusal);

} // namespace lumen::camera

#pragma once
// The TCP side of a firmware update: one connection to the camera's transfer port, the preamble that
// names the camera and carries the one-time token, then the payload from the ticket's offset
// (docs/protocol.md, "The transfer"). TCP paces the stream to the camera's flash; what the camera
// really holds is read back with FirmwareStatus, never assumed from what was written here. Blocks
// its caller; no event loop needed (any worker thread).

#include "camera/FirmwareAccess.h"

namespace lumen::camera {

// Streams bytes [ticket.offset, payloadSize) of the payload that starts at `payloadStart` in the file
// at `imagePath`. Throws CameraError when the file cannot be read.
TransferEnd sendPayload(const FirmwareTicket& ticket, const QString& imagePath, std::uint64_t payloadStart,
                        std::uint64_t payloadSize, const TransferProgressFn& progress);

} // namespace lumen::camera

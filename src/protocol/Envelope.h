#pragma once
// The sealed envelope of a session (docs/protocol.md, "Login and session", step 3): a request or reply
// written as if it went in the clear is sealed into a Secure datagram, and opened back, by both ends.
// A sealed request carries the Ticket and its inner body under the keys' toCamera key, bound to the
// header (without its length) and the ticket; a reply carries its inner body under toClient, bound to
// its header. Inner bodies hold Seq (and a request InnerOp) and are padded to SealedBucket bytes.
// What the envelope does not know: which session a ticket names, and which sequence numbers a camera
// has already seen (the camera keeps that). No Qt; plain functions, safe on any thread.
//
//   auto sealed = envelope::sealRequest(keys, ticket, sequence, clearRequest);   // the client
//   auto opened = envelope::openRequest(keys, *wire::decode(sealed->datagram));  // the camera
//   auto reply  = envelope::sealReply(keys, opened->sequence, clearReply);
//   auto inner  = envelope::openReply(keys, *wire::decode(*reply), sequence);     // the client again

#include "protocol/SessionCrypto.h"
#include "protocol/Wire.h"

#include <optional>

namespace lumen::protocol::envelope {

struct SealedRequest {
    wire::Header header; // the outer header: Secure, addressed as the clear request was
    wire::Bytes datagram;
};

// Seals `request` (its header's op is the inner operation; its fields the operation's own) as request
// number `sequence` of the session `ticket` names. Nothing when it does not fit in a datagram.
std::optional<SealedRequest> sealRequest(const SessionKeys& keys, const wire::Bytes& ticket,
                                         uint64_t sequence, const wire::Message& request);

struct OpenedRequest {
    wire::Message inner; // the outer header with the inner operation, and every inner field
    uint64_t sequence = 0;
};
// The request inside a Secure datagram; nothing when it lacks its ticket or sealed body, was not
// sealed under these keys for this header and ticket, or its inner body lacks Seq or a known InnerOp.
std::optional<OpenedRequest> openRequest(const SessionKeys& keys, const wire::Message& datagram);

// Seals `reply` (its header addresses the reply; op and flags are replaced by Secure and reply) as
// the answer to request number `sequence`. Nothing when it does not fit in a datagram.
std::optional<wire::Bytes> sealReply(const SessionKeys& keys, uint64_t sequence, const wire::Message& reply);

// The reply inside a Secure datagram: its header and inner fields; nothing when it was not sealed
// under these keys for this header, or answers another request than number `sequence`.
std::optional<wire::Message> openReply(const SessionKeys& keys, const wire::Message& datagram,
                                       uint64_t sequence);

} // namespace lumen::protocol::envelope

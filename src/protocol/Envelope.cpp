/*
 * Seals and opens the secure envelope around a session's requests and replies. The real fields,
 * plus a sequence number (and for requests the real op), are padded, encrypted and placed in the
 * Sealed field of an outer message whose op is Secure. The outer header is bound in as associated
 * data, and for requests so is the ticket. Requests use the toCamera key and replies the toClient
 * key, so one direction's body cannot be opened as the other's.
 */
#include "protocol/Envelope.h"

#include "protocol/Auth.h"

namespace lumen::protocol::envelope {

namespace {

using wire::Field;

// The inner body's fields, opened with `key` and `associated`; the plaintext is wiped once decoded.
std::optional<std::map<uint16_t, wire::Bytes>> openFields(const SymmetricKey& key, const wire::Bytes& sealed,
                                                          std::span<const uint8_t> associated) {
    auto plain = protocol::open(key, sealed, associated);
    if (!plain)
        return std::nullopt;
    auto fields = wire::decodeFields(*plain);
    auth::wipe(*plain);
    return fields;
}

// The padded inner body sealed with `key` and `associated`. The inner fields (a new account's key, a
// token's key) and their plaintext are wiped once sealed.
std::optional<wire::Bytes> sealFields(const SymmetricKey& key, wire::Message& inner,
                                      std::span<const uint8_t> associated) {
    auto plain = wire::encodePaddedFields(inner.fields);
    // The inner fields are wiped before the encode result is checked, so a failed encode still
    // leaves no secret behind. The sealing functions here build inner as a copy, so the caller's
    // message is untouched.
    for (auto& [type, value] : inner.fields)
        auth::wipe(value);
    if (!plain)
        return std::nullopt;
    wire::Bytes sealed = protocol::seal(key, *plain, associated);
    auth::wipe(*plain);
    return sealed;
}

wire::Bytes requestAssociated(const wire::Header& header, const wire::Bytes& ticket) {
    wire::Bytes associated = wire::associatedHeader(header);
    // Appending the ticket to the authenticated header means a sealed body fails to open under any
    // other ticket.
    associated.insert(associated.end(), ticket.begin(), ticket.end());
    return associated;
}

} // namespace

std::optional<SealedRequest> sealRequest(const SessionKeys& keys, const wire::Bytes& ticket,
                                         uint64_t sequence, const wire::Message& request) {
    wire::Message inner;
    inner.fields = request.fields;
    inner.setU64(Field::Seq, sequence);
    inner.setU8(Field::InnerOp, static_cast<uint8_t>(request.header.op));
    wire::Message outer;
    outer.header = request.header;
    // The op becomes Secure before the associated data is built, because openRequest rebuilds that
    // data from the received header, which carries Secure. The real op travels inside as InnerOp.
    outer.header.op = wire::Op::Secure;
    auto sealed = sealFields(keys.toCamera, inner, requestAssociated(outer.header, ticket));
    if (!sealed)
        return std::nullopt;
    outer.set(Field::Ticket, ticket);
    outer.set(Field::Sealed, std::move(*sealed));
    auto datagram = wire::encode(outer);
    if (!datagram)
        return std::nullopt;
    return SealedRequest{outer.header, std::move(*datagram)};
}

std::optional<OpenedRequest> openRequest(const SessionKeys& keys, const wire::Message& datagram) {
    const wire::Bytes* ticket = datagram.get(Field::Ticket);
    const wire::Bytes* sealed = datagram.get(Field::Sealed);
    if (!ticket || !sealed)
        return std::nullopt;
    auto fields = openFields(keys.toCamera, *sealed, requestAssociated(datagram.header, *ticket));
    if (!fields)
        return std::nullopt;
    OpenedRequest opened;
    opened.inner.header = datagram.header;
    opened.inner.fields = std::move(*fields);
    const auto sequence = opened.inner.u64(Field::Seq);
    const auto op = opened.inner.u8(Field::InnerOp);
    // A body that opens but lacks Seq or InnerOp, or names an op wire does not know, is refused.
    // The sequence is handed back for the caller to judge.
    if (!sequence || !op || !wire::isKnownOp(*op))
        return std::nullopt;
    opened.inner.header.op = static_cast<wire::Op>(*op);
    opened.sequence = *sequence;
    return opened;
}

std::optional<wire::Bytes> sealReply(const SessionKeys& keys, uint64_t sequence, const wire::Message& reply) {
    wire::Message inner;
    inner.fields = reply.fields;
    inner.setU64(Field::Seq, sequence);
    wire::Message outer;
    outer.header = reply.header;
    outer.header.op = wire::Op::Secure;
    outer.header.flags = wire::FlagReply; // a refusal is told inside, where nobody can forge it
    // Replies are authenticated with the header alone, since no ticket travels back.
    auto sealed = sealFields(keys.toClient, inner, wire::associatedHeader(outer.header));
    if (!sealed)
        return std::nullopt;
    outer.set(Field::Sealed, std::move(*sealed));
    return wire::encode(outer);
}

std::optional<wire::Message> openReply(const SessionKeys& keys, const wire::Message& datagram,
                                       uint64_t sequence) {
    const wire::Bytes* sealed = datagram.get(Field::Sealed);
    if (!sealed)
        return std::nullopt;
    auto fields = openFields(keys.toClient, *sealed, wire::associatedHeader(datagram.header));
    if (!fields)
        return std::nullopt;
    wire::Message inner;
    inner.header = datagram.header;
    inner.fields = std::move(*fields);
    // A missing Seq is an empty optional, which never equals sequence, so it fails like a reply to
    // another request. The returned header keeps op Secure.
    if (inner.u64(Field::Seq) != sequence)
        return std::nullopt;
    return inner;
}

} // namespace lumen::protocol::envelope

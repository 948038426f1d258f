#pragma once
// A deliberately plain model of the datagram format of docs/protocol.md ("Datagram format",
// "Amplification", "Other versions", the padding of sealed bodies), written from the document and not
// from src/protocol/Wire.cpp: its own types, byte-by-byte reads, no shared helpers. The differential
// test and the protocol fuzzer hold the real codec to it. Slow and obvious on purpose.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lumen::protocol::testing {

using Bytes = std::vector<uint8_t>;

struct ReferenceField {
    uint16_t type = 0;
    Bytes value;
    bool operator==(const ReferenceField&) const = default;
};

struct ReferenceDatagram {
    uint8_t opcode = 0;
    uint8_t flags = 0;
    uint32_t requestId = 0;
    std::array<uint8_t, 6> mac{};
    uint32_t ip = 0;
    std::vector<ReferenceField> fields; // in the order they appear on the wire
    bool operator==(const ReferenceDatagram&) const = default;
};

// The datagram's content; nothing when it is malformed.
std::optional<ReferenceDatagram> referenceDecode(const Bytes& datagram);
// A TLV body on its own (a sealed message's inner body); nothing when malformed.
std::optional<std::vector<ReferenceField>> referenceDecodeBody(const Bytes& body);

// The bytes we send for this content: fields in ascending type order (so `fields` must not repeat a
// type), reserved byte 0. Nothing when it cannot be sent (too long for a datagram or a TLV).
std::optional<Bytes> referenceEncode(const ReferenceDatagram& datagram);
std::optional<Bytes> referenceEncodeBody(const std::vector<ReferenceField>& fields);

// An unsealed request as sent: any Padding field replaced by one that makes the datagram 400 bytes,
// when it is shorter and a Padding field fits. Nothing when it cannot be sent.
std::optional<Bytes> referencePaddedRequest(const ReferenceDatagram& request);
// A sealed message's inner body as sealed: any Padding replaced by one that makes the body's length a
// multiple of 32 bytes.
std::optional<Bytes> referencePaddedBody(const std::vector<ReferenceField>& fields);

// The answer to a datagram of another protocol version (our magic, another version, not a reply);
// nothing for any other datagram.
std::optional<Bytes> referenceVersionReply(const Bytes& datagram);

} // namespace lumen::protocol::testing

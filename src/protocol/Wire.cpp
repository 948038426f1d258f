/*
 * Encodes and decodes datagrams: a 24-byte header (magic, version, op, flags, a reserved byte,
 * request id, MAC, IPv4, body length) followed by TLV fields, all integers big-endian. decode and
 * decodeFields both go through walkFields, which bounds every TLV, and a type seen twice fails the
 * whole decode. Message's typed getters return nothing unless the stored value has exactly the
 * expected width. The remaining functions build what sealed and unauthenticated traffic needs:
 * header bytes to bind as associated data, request padding, bucket padding of inner bodies, and
 * the reply to a datagram of another version.
 */
#include "protocol/Wire.h"

#include <algorithm>

namespace lumen::protocol::wire {

namespace {

void putU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putU32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the TLVs of a body; calls visit(type, offset of value, length) for each. False when a TLV
// header or value runs past the end.
template <typename Visit> bool walkFields(std::span<const uint8_t> body, Visit visit) {
    std::size_t pos = 0;
    while (pos < body.size()) {
        // Fewer than 4 bytes left cannot hold a type and a length; comparing remaining bytes
        // rather than pos + 4 cannot overflow, since pos never passes the end.
        if (body.size() - pos < 4)
            return false;
        const uint16_t type = readU16(&body[pos]);
        const uint16_t length = readU16(&body[pos + 2]);
        pos += 4;
        // Example: 10 bytes left after the TLV header and a length of 12 means the value runs past
        // the end, so the body is malformed.
        if (body.size() - pos < length)
            return false;
        if (!visit(type, pos, length))
            return false;
        pos += length;
    }
    return true;
}

// Checks the fixed header; nothing when it is not one of ours or the length does not add up.
std::optional<Header> decodeHeader(std::span<const uint8_t> d) {
    // The size checks come first, so every fixed offset read below (up to byte 23) lies inside the
    // datagram.
    if (d.size() < HeaderSize || d.size() > MaxDatagram)
        return std::nullopt;
    if (!std::equal(Magic.begin(), Magic.end(), d.begin()) || d[4] != Version || !isKnownOp(d[5]))
        return std::nullopt;
    // The body length must equal the remaining bytes exactly; trailing or missing bytes reject the
    // datagram.
    if (readU16(&d[22]) != d.size() - HeaderSize)
        return std::nullopt;
    Header h;
    h.op = static_cast<Op>(d[5]);
    h.flags = d[6];
    h.requestId = readU32(&d[8]);
    std::copy(d.begin() + 12, d.begin() + 18, h.mac.begin());
    h.ip = readU32(&d[18]);
    return h;
}

} // namespace

bool isKnownOp(uint8_t op) {
    // Three ranges, so values in the gaps (9 and 14 to 19) count as unknown and decodeHeader
    // rejects them.
    return (op >= uint8_t(Op::Discover) && op <= uint8_t(Op::AddressProbe)) ||
           (op >= uint8_t(Op::LoginStart) && op <= uint8_t(Op::QueryApplied)) ||
           (op >= uint8_t(Op::FirmwareOffer) && op <= uint8_t(Op::FirmwareConfirm));
}

const Bytes* Message::get(Field f) const {
    auto it = fields.find(static_cast<uint16_t>(f));
    return it == fields.end() ? nullptr : &it->second;
}

std::optional<std::string> Message::text(Field f) const {
    const Bytes* b = get(f);
    if (!b)
        return std::nullopt;
    return std::string(b->begin(), b->end());
}

std::optional<uint32_t> Message::u32(Field f) const {
    const Bytes* b = get(f);
    // A value of any other width yields nothing, rather than a truncated or padded number.
    if (!b || b->size() != 4)
        return std::nullopt;
    return readU32(b->data());
}

std::optional<uint16_t> Message::u16(Field f) const {
    const Bytes* b = get(f);
    if (!b || b->size() != 2)
        return std::nullopt;
    return readU16(b->data());
}

std::optional<uint8_t> Message::u8(Field f) const {
    const Bytes* b = get(f);
    if (!b || b->size() != 1)
        return std::nullopt;
    return (*b)[0];
}

void Message::setU32(Field f, uint32_t v) {
    Bytes b;
    putU32(b, v);
    set(f, std::move(b));
}

void Message::setU16(Field f, uint16_t v) {
    Bytes b;
    putU16(b, v);
    set(f, std::move(b));
}

std::optional<Bytes> encode(const Message& message) {
    // Sizes are checked before anything is written, so an oversize message yields nothing; each
    // field costs its value plus 4 bytes of type and length.
    std::size_t bodySize = 0;
    for (const auto& [type, value] : message.fields) {
        if (value.size() > 0xFFFF)
            return std::nullopt;
        bodySize += 4 + value.size();
    }
    if (bodySize > MaxBody)
        return std::nullopt;
    Bytes out(Magic.begin(), Magic.end());
    out.reserve(HeaderSize + bodySize);
    out.push_back(Version);
    out.push_back(static_cast<uint8_t>(message.header.op));
    out.push_back(message.header.flags);
    // Written as zero; decodeHeader does not look at this byte.
    out.push_back(0); // reserved
    putU32(out, message.header.requestId);
    out.insert(out.end(), message.header.mac.begin(), message.header.mac.end());
    putU32(out, message.header.ip);
    // bodySize is at most MaxBody (1176) here, so it fits in 16 bits.
    putU16(out, static_cast<uint16_t>(bodySize));
    for (const auto& [type, value] : message.fields) {
        putU16(out, type);
        putU16(out, static_cast<uint16_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    }
    return out;
}

std::optional<Message> decode(std::span<const uint8_t> datagram) {
    auto header = decodeHeader(datagram);
    if (!header)
        return std::nullopt;
    Message m;
    m.header = *header;
    const auto body = datagram.subspan(HeaderSize);
    const bool ok = walkFields(body, [&](uint16_t type, std::size_t at, uint16_t length) {
        // emplace reports false for a type already present, which stops the walk and rejects the
        // datagram.
        return m.fields.emplace(type, Bytes(body.begin() + at, body.begin() + at + length)).second;
    });
    if (!ok)
        return std::nullopt;
    return m;
}

void Message::setU64(Field f, uint64_t v) {
    Bytes b;
    // High word first, matching the big-endian layout of the other integers.
    putU32(b, static_cast<uint32_t>(v >> 32));
    putU32(b, static_cast<uint32_t>(v));
    set(f, std::move(b));
}

std::optional<uint64_t> Message::u64(Field f) const {
    const Bytes* b = get(f);
    if (!b || b->size() != 8)
        return std::nullopt;
    return (uint64_t(readU32(b->data())) << 32) | readU32(b->data() + 4);
}

// Unlike encode, only the per-field limit is checked; the total size is left to whoever embeds the
// body.
std::optional<Bytes> encodeFields(const std::map<uint16_t, Bytes>& fields) {
    Bytes out;
    for (const auto& [type, value] : fields) {
        if (value.size() > 0xFFFF)
            return std::nullopt;
        putU16(out, type);
        putU16(out, static_cast<uint16_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    }
    return out;
}

std::optional<std::map<uint16_t, Bytes>> decodeFields(std::span<const uint8_t> body) {
    std::map<uint16_t, Bytes> fields;
    const bool ok = walkFields(body, [&](uint16_t type, std::size_t at, uint16_t length) {
        return fields.emplace(type, Bytes(body.begin() + at, body.begin() + at + length)).second;
    });
    if (!ok)
        return std::nullopt;
    return fields;
}

Bytes associatedHeader(const Header& header) {
    Message bare;
    bare.header = header;
    // A message with no fields always encodes, so the result is dereferenced; its last two bytes,
    // the body length, are dropped because a sealed datagram's length is only known after sealing.
    Bytes out = *encode(bare);
    out.resize(HeaderSize - 2); // without the body length
    return out;
}

void padRequest(Message& message) {
    message.fields.erase(static_cast<uint16_t>(Field::Padding));
    // Old Padding is removed first so it is not counted; a message that cannot encode gives size 0
    // and stays unpadded, as does one already longer than 396 bytes.
    const std::size_t size = encode(message).value_or(Bytes{}).size();
    // A request of exactly PaddedRequestSize - 4 bytes still takes an empty Padding field.
    if (size == 0 || size + 4 > PaddedRequestSize)
        return;
    // Example: a 300-byte encoding gets 96 zero bytes, and with the 4-byte field header the
    // request is exactly 400.
    message.set(Field::Padding, Bytes(PaddedRequestSize - size - 4, 0));
}

std::optional<Bytes> encodePaddedFields(std::map<uint16_t, Bytes> fields) {
    fields.erase(static_cast<uint16_t>(Field::Padding));
    const auto plain = encodeFields(fields);
    if (!plain)
        return std::nullopt;
    constexpr std::size_t TlvHeader = 4;
    // Example: 50 bytes of fields plus Padding's 4-byte header is 54; 54 % 32 = 22, so 10 zero
    // bytes bring the body to 64. When used is already a multiple of 32, the outer % 32 makes the
    // Padding empty.
    const std::size_t used = plain->size() + TlvHeader;
    fields[static_cast<uint16_t>(Field::Padding)] =
        Bytes((SealedBucket - used % SealedBucket) % SealedBucket, 0);
    return encodeFields(fields);
}

std::optional<uint8_t> foreignVersion(std::span<const uint8_t> d) {
    // Only the magic and the version byte are looked at; op and body length are not checked here.
    if (d.size() < HeaderSize || !std::equal(Magic.begin(), Magic.end(), d.begin()) || d[4] == Version)
        return std::nullopt;
    return d[4];
}

std::optional<Bytes> unsupportedVersionReply(std::span<const uint8_t> d) {
    // Requests only; a reply of another version gets nothing back, so two sides cannot keep
    // answering each other.
    if (!foreignVersion(d) || (d[6] & FlagReply))
        return std::nullopt; // never answer a reply
    // Every version so far starts with the same 24-byte header; the reply keeps the sender's
    // version byte so that its own decoder reads it.
    Bytes out(d.begin(), d.begin() + HeaderSize);
    // The flags byte is replaced, marking the copy as an error reply.
    out[6] = FlagReply | FlagError;
    Bytes body;
    putU16(body, static_cast<uint16_t>(Field::ErrorCode));
    putU16(body, 2);
    putU16(body, static_cast<uint16_t>(ErrorCode::UnsupportedVersion));
    putU16(body, static_cast<uint16_t>(Field::SupportedVersion));
    putU16(body, 1);
    body.push_back(Version);
    // The body is 6 bytes for ErrorCode plus 5 for SupportedVersion, 11 in all, so the high length
    // byte is zero.
    out[22] = 0;
    out[23] = static_cast<uint8_t>(body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace lumen::protocol::wire

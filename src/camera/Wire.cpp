/*
 * Turns a Message, made of a fixed header and a set of typed fields, into a datagram and back.
 * Every multi-byte value is big-endian, and header bytes 22–23 carry the body length, which must
 * match the datagram's size exactly. The body is a run of TLVs, each a 16-bit type, a 16-bit
 * length and that many bytes. walkFields walks them for both decode and tagOffset, and both reject
 * a datagram that repeats a type. encode checks every size before it writes a byte, so it yields
 * either nothing or a whole datagram.
 */
#include "camera/Wire.h"

#include <algorithm>
#include <set>

namespace lumen::camera::wire {

namespace {

// High byte first: 0x1234 becomes 12 34.
void putU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Four bytes, most significant first: 0x0A000001 becomes 0A 00 00 01.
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
        // The test is remaining < 4 rather than pos + 4 > size, so the comparison cannot overflow.
        // A body that ends with 1 to 3 stray bytes fails here.
        if (body.size() - pos < 4)
            return false;
        const uint16_t type = readU16(&body[pos]);
        const uint16_t length = readU16(&body[pos + 2]);
        pos += 4;
        // Example: a 6-byte body whose TLV claims length 3 leaves 2 bytes after its header, so the
        // walk fails.
        if (body.size() - pos < length)
            return false;
        // visit can end the walk by returning false; decode and tagOffset use this to refuse a
        // repeated type.
        if (!visit(type, pos, length))
            return false;
        pos += length;
    }
    return true;
}

// Checks the fixed header; nothing when it is not one of ours or the length does not add up.
std::optional<Header> decodeHeader(std::span<const uint8_t> d) {
    // The size bounds come first, so the fixed offsets read below are always inside the datagram.
    if (d.size() < HeaderSize || d.size() > MaxDatagram)
        return std::nullopt;
    // The magic is compared against the datagram's first bytes; the version must match exactly,
    // and the op must be one that isKnownOp accepts.
    if (!std::equal(Magic.begin(), Magic.end(), d.begin()) || d[4] != Version || !isKnownOp(d[5]))
        return std::nullopt;
    // The length field must equal the real body size. A length of 6 accepts only a datagram
    // exactly HeaderSize + 6 bytes long, so trailing bytes and truncation are both refused.
    if (readU16(&d[22]) != d.size() - HeaderSize)
        return std::nullopt;
    // The reserved byte 7 is never checked; encode always writes 0 there.
    Header h;
    h.op = static_cast<Op>(d[5]);
    h.flags = d[6];
    h.requestId = readU32(&d[8]);
    std::copy(d.begin() + 12, d.begin() + 18, h.mac.begin());
    h.ip = readU32(&d[18]);
    return h;
}

} // namespace

// Relies on the ops being numbered without gaps from Discover to AddressProbe.
bool isKnownOp(uint8_t op) {
    return op >= uint8_t(Op::Discover) && op <= uint8_t(Op::AddressProbe);
}

// The pointer refers into fields and is valid only until fields changes.
const Bytes* Message::get(Field f) const {
    auto it = fields.find(static_cast<uint16_t>(f));
    return it == fields.end() ? nullptr : &it->second;
}

// Copies the raw bytes without checking their encoding; a field that is present but empty gives
// "", not nothing.
std::optional<std::string> Message::text(Field f) const {
    const Bytes* b = get(f);
    if (!b)
        return std::nullopt;
    return std::string(b->begin(), b->end());
}

// The size must match exactly, so a 2-byte value read as u32 gives nothing rather than a widened
// number.
std::optional<uint32_t> Message::u32(Field f) const {
    const Bytes* b = get(f);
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

// The value is stored big-endian, as u32() reads it back.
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

// Makes two passes. The first sizes the body and gives up if any value is longer than 0xFFFF or
// the body is longer than MaxBody. The second writes the header and then the fields in the map's
// own order.
std::optional<Bytes> encode(const Message& message) {
    std::size_t bodySize = 0;
    for (const auto& [type, value] : message.fields) {
        if (value.size() > 0xFFFF)
            return std::nullopt;
        // Each TLV costs 4 header bytes plus its value: fields of 4 and 6 bytes make a body of 8 +
        // 10 = 18.
        bodySize += 4 + value.size();
    }
    if (bodySize > MaxBody)
        return std::nullopt;
    Bytes out(Magic.begin(), Magic.end());
    out.reserve(HeaderSize + bodySize);
    out.push_back(Version);
    out.push_back(static_cast<uint8_t>(message.header.op));
    out.push_back(message.header.flags);
    out.push_back(0); // reserved
    putU32(out, message.header.requestId);
    out.insert(out.end(), message.header.mac.begin(), message.header.mac.end());
    putU32(out, message.header.ip);
    // This is the body size checked against MaxBody above, the same number decodeHeader compares
    // with the datagram's length.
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
    // Fields are only filled after the header has passed, so a datagram with a bad header never
    // yields a partial Message.
    Message m;
    m.header = *header;
    const auto body = datagram.subspan(HeaderSize);
    const bool ok = walkFields(body, [&](uint16_t type, std::size_t at, uint16_t length) {
        // emplace reports false for a type already present, which stops the walk and rejects the
        // whole datagram.
        return m.fields.emplace(type, Bytes(body.begin() + at, body.begin() + at + length)).second;
    });
    if (!ok)
        return std::nullopt;
    return m;
}

// Gives the Tag value's offset from the start of the datagram (HeaderSize plus its place in the
// body), and only when that value is exactly 32 bytes. A Tag of any other length leaves nothing
// found, but the walk still checks the rest of the datagram.
std::optional<std::size_t> tagOffset(std::span<const uint8_t> datagram) {
    if (!decodeHeader(datagram))
        return std::nullopt;
    const auto body = datagram.subspan(HeaderSize);
    std::optional<std::size_t> found;
    std::set<uint16_t> seen;
    const bool ok = walkFields(body, [&](uint16_t type, std::size_t at, uint16_t length) {
        // Rejects repeated types just as decode does, so no datagram that decode refuses yields an
        // offset here.
        if (!seen.insert(type).second)
            return false;
        if (type == static_cast<uint16_t>(Field::Tag) && length == 32)
            found = HeaderSize + at;
        return true;
    });
    // Any malformed TLV gives nothing, even if a Tag was already found earlier in the body.
    return ok ? found : std::nullopt;
}

} // namespace lumen::camera::wire

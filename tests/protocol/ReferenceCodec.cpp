/*
 * Models the datagram format with byte-by-byte big-endian reads and writes against its own fixed
 * constants. referenceDecode checks size, magic, version, opcode and the declared body length,
 * then hands the body to referenceDecodeBody, which walks type-length-value fields and rejects
 * truncation and repeated types. Encoding sorts fields by type and refuses values over 65535 bytes
 * or datagrams over 1200 bytes. The two padding helpers strip any Padding field, encode, then add
 * one Padding field sized to reach 400 bytes for a request or a multiple of 32 for a sealed body.
 * referenceVersionReply answers a datagram of another version with an error reply built on the
 * sender's own header.
 */
#include "ReferenceCodec.h"

#include <algorithm>

namespace lumen::protocol::testing {
namespace {

// The numbers of docs/protocol.md, written out again here on purpose.
constexpr std::size_t HeaderBytes = 24;
// Limit on the whole datagram, header included, checked in both decode and encode.
constexpr std::size_t LargestDatagram = 1200;
// The largest length a two-byte TLV length can hold.
constexpr std::size_t LargestValue = 65535;
constexpr uint8_t OurVersion = 2;
constexpr uint16_t PaddingType = 25;
constexpr uint16_t ErrorCodeType = 3;
constexpr uint16_t SupportedVersionType = 35;
constexpr uint16_t UnsupportedVersionCode = 9;
constexpr std::size_t PaddedRequestBytes = 400;
constexpr std::size_t SealedBodyMultiple = 32;
// Opcodes that referenceDecode accepts; any other byte at offset 5 makes the datagram malformed,
// so 9 and 14 to 19 are refused.
const uint8_t KnownOpcodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 20, 21, 22};

bool hasOurMagic(const Bytes& d) {
    return d.size() >= 4 && d[0] == 'L' && d[1] == 'S' && d[2] == 'C' && d[3] == 'P';
}

// Big-endian: the first byte is the high one, so bytes 0x01 0x04 read as 260. The caller must make
// sure at + 1 is inside d.
unsigned readTwo(const Bytes& d, std::size_t at) {
    return unsigned(d[at]) * 256 + d[at + 1];
}

// Four big-endian bytes, composed from two two-byte reads.
uint32_t readFour(const Bytes& d, std::size_t at) {
    return uint32_t(readTwo(d, at)) * 65536 + readTwo(d, at + 2);
}

// Only two bytes are written, so callers keep v at most 65535; referenceEncodeBody enforces this
// through LargestValue.
void writeTwo(Bytes& out, std::size_t v) {
    out.push_back(uint8_t(v / 256));
    out.push_back(uint8_t(v % 256));
}

void writeFour(Bytes& out, uint32_t v) {
    writeTwo(out, v / 65536);
    writeTwo(out, v % 65536);
}

// Dropping every existing Padding field lets the padding helpers replace padding rather than add a
// second field of the same type, which decode would reject.
std::vector<ReferenceField> withoutPadding(std::vector<ReferenceField> fields) {
    std::erase_if(fields, [](const ReferenceField& f) { return f.type == PaddingType; });
    return fields;
}

} // namespace

// An empty body yields an empty field list. Fields of any type are kept, in wire order, and the
// loop must end exactly at the body's end.
std::optional<std::vector<ReferenceField>> referenceDecodeBody(const Bytes& body) {
    std::vector<ReferenceField> fields;
    std::size_t at = 0;
    while (at != body.size()) {
        // Four bytes are needed for the type and the length.
        if (at + 4 > body.size())
            return std::nullopt; // a TLV header running past the end
        ReferenceField field;
        field.type = uint16_t(readTwo(body, at));
        const std::size_t length = readTwo(body, at + 2);
        at += 4;
        // A declared length of 260 with only 4 bytes left, for example, is refused here.
        if (at + length > body.size())
            return std::nullopt; // a value running past the end
        field.value.assign(body.begin() + at, body.begin() + at + length);
        at += length;
        for (const ReferenceField& seen : fields)
            if (seen.type == field.type)
                return std::nullopt; // the same type twice
        fields.push_back(field);
    }
    return fields;
}

std::optional<ReferenceDatagram> referenceDecode(const Bytes& d) {
    if (d.size() < HeaderBytes || d.size() > LargestDatagram || !hasOurMagic(d) || d[4] != OurVersion)
        return std::nullopt;
    if (std::find(std::begin(KnownOpcodes), std::end(KnownOpcodes), d[5]) == std::end(KnownOpcodes))
        return std::nullopt;
    // The two length bytes at offsets 22 and 23 must equal the real body length exactly, so both
    // extra and missing bytes are rejected. The subtraction cannot wrap because size was checked
    // to be at least 24.
    if (readTwo(d, 22) != d.size() - HeaderBytes)
        return std::nullopt;
    ReferenceDatagram out;
    out.opcode = d[5];
    out.flags = d[6];
    // The layout is request id at 8 to 11, mac at 12 to 17 and ip at 18 to 21. The reserved byte 7
    // is not read, so any value there decodes.
    out.requestId = readFour(d, 8);
    for (std::size_t i = 0; i < 6; ++i)
        out.mac[i] = d[12 + i];
    out.ip = readFour(d, 18);
    const auto fields = referenceDecodeBody(Bytes(d.begin() + HeaderBytes, d.end()));
    if (!fields)
        return std::nullopt;
    out.fields = *fields;
    return out;
}

std::optional<Bytes> referenceEncodeBody(const std::vector<ReferenceField>& fields) {
    // Sorting by type gives the canonical wire order. Repeated types are not refused here, so the
    // caller must not pass any.
    std::vector<ReferenceField> sorted = fields;
    std::sort(sorted.begin(), sorted.end(),
              [](const ReferenceField& a, const ReferenceField& b) { return a.type < b.type; });
    Bytes out;
    for (const ReferenceField& f : sorted) {
        if (f.value.size() > LargestValue)
            return std::nullopt;
        writeTwo(out, f.type);
        writeTwo(out, f.value.size());
        out.insert(out.end(), f.value.begin(), f.value.end());
    }
    return out;
}

std::optional<Bytes> referenceEncode(const ReferenceDatagram& d) {
    const auto body = referenceEncodeBody(d.fields);
    if (!body || HeaderBytes + body->size() > LargestDatagram)
        return std::nullopt;
    Bytes out = {'L', 'S', 'C', 'P', OurVersion, d.opcode, d.flags, 0};
    writeFour(out, d.requestId);
    out.insert(out.end(), d.mac.begin(), d.mac.end());
    writeFour(out, d.ip);
    writeTwo(out, body->size());
    out.insert(out.end(), body->begin(), body->end());
    return out;
}

std::optional<Bytes> referencePaddedRequest(const ReferenceDatagram& request) {
    ReferenceDatagram bare = request;
    bare.fields = withoutPadding(request.fields);
    const auto unpadded = referenceEncode(bare);
    // Returns the unpadded result when encoding failed or when even a 4-byte empty Padding TLV
    // would overshoot. Unpadded 100 bytes gives a 296-byte value and 400 in all; 396 gives a
    // zero-length value; 397 and up stay unpadded.
    if (!unpadded || unpadded->size() + 4 > PaddedRequestBytes)
        return unpadded;
    ReferenceDatagram padded = bare;
    padded.fields.push_back({PaddingType, Bytes(PaddedRequestBytes - unpadded->size() - 4, 0)});
    return referenceEncode(padded);
}

std::optional<Bytes> referencePaddedBody(const std::vector<ReferenceField>& fields) {
    std::vector<ReferenceField> padded = withoutPadding(fields);
    const auto bare = referenceEncodeBody(padded);
    if (!bare)
        return std::nullopt;
    // Counts zeros so that the bare body, plus the 4-byte TLV header, plus the zeros reach a
    // multiple of 32. A bare 50 bytes gives 54, so 10 zeros make 64. Unlike the request case, a
    // Padding field is always added, even when zeros is 0.
    std::size_t zeros = 0;
    while ((bare->size() + 4 + zeros) % SealedBodyMultiple != 0)
        ++zeros;
    padded.push_back({PaddingType, Bytes(zeros, 0)});
    return referenceEncodeBody(padded);
}

std::optional<Bytes> referenceVersionReply(const Bytes& d) {
    // Bit 0 of the flags marks a reply; the size guard keeps byte 6 in range. A reply is never
    // answered, so two version errors cannot bounce back and forth.
    const bool replyFlag = d.size() > 6 && (d[6] & 1);
    // Only the header is required: the body, the opcode and the 1200-byte limit are not checked
    // here.
    if (d.size() < HeaderBytes || !hasOurMagic(d) || d[4] == OurVersion || replyFlag)
        return std::nullopt;
    Bytes out(d.begin(), d.begin() + HeaderBytes); // the sender's own header, its version included
    // The sender's body is dropped; only its 24-byte header is kept.
    out[6] = 1 | 2;                                // reply, error
    Bytes body;
    // The body is ErrorCode (type 3, length 2, value 9) followed by SupportedVersion (type 35,
    // length 1, our version), in ascending type order: 6 + 5 = 11 bytes.
    writeTwo(body, ErrorCodeType);
    writeTwo(body, 2);
    writeTwo(body, UnsupportedVersionCode);
    writeTwo(body, SupportedVersionType);
    writeTwo(body, 1);
    body.push_back(OurVersion);
    // Eleven bytes fit in the low length byte, so the high byte is 0.
    out[22] = 0;
    out[23] = uint8_t(body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace lumen::protocol::testing

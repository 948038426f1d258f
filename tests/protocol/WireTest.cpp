// The datagram codec: well-formed messages survive a round trip; every malformed datagram is rejected.
#include "protocol/Wire.h"

#include <functional>
#include <gtest/gtest.h>

using namespace lumen::protocol::wire;

namespace {

Message sample() {
    Message m;
    m.header.op = Op::SetItem;
    m.header.flags = 0;
    m.header.requestId = 0xA1B2C3D4;
    m.header.mac = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
    m.header.ip = 0xC0A80014;
    m.setU32(Field::Item, 24);
    m.setText(Field::Value, "10.0.0.5");
    return m;
}

// Type and length are written big-endian; only the low 16 bits of the value size are kept.
Bytes tlv(uint16_t type, Bytes value) {
    Bytes out{uint8_t(type >> 8), uint8_t(type), uint8_t(value.size() >> 8), uint8_t(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// Rewrites the header's body length to match the datagram.
void fixLength(Bytes& d) {
    // Assumes d holds at least a full header.
    const auto body = d.size() - HeaderSize;
    d[22] = uint8_t(body >> 8);
    d[23] = uint8_t(body);
}

} // namespace

TEST(Wire, RoundTripKeepsHeaderAndFields) {
    const Message m = sample();
    const auto bytes = encode(m);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), HeaderSize + 4 + 4 + 4 + 8);
    const auto back = decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header.op, Op::SetItem);
    EXPECT_EQ(back->header.requestId, 0xA1B2C3D4u);
    EXPECT_EQ(back->header.mac, m.header.mac);
    EXPECT_EQ(back->header.ip, 0xC0A80014u);
    EXPECT_EQ(back->u32(Field::Item), 24u);
    EXPECT_EQ(back->text(Field::Value), "10.0.0.5");
    // Item holds 4 bytes, so asking for it as 2 bytes yields nothing rather than a truncated read.
    EXPECT_FALSE(back->u16(Field::Item)) << "a field of the wrong size is not read as another width";
}

TEST(Wire, UnknownFieldsAreSkippedNotRejected) {
    Bytes d = *encode(sample());
    const Bytes extra = tlv(0x7777, {1, 2, 3});
    d.insert(d.end(), extra.begin(), extra.end());
    // Without the fixed length, the decoder would refuse the datagram for its length alone, and
    // the test would not show that the unknown field is skipped.
    fixLength(d);
    const auto m = decode(d);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(Field::Value), "10.0.0.5");
}

TEST(Wire, MalformedDatagramsAreRejected) {
    const Bytes good = *encode(sample());
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"empty", [](Bytes& d) { d.clear(); }},
        {"header cut short", [](Bytes& d) { d.resize(HeaderSize - 1); }},
        {"body cut short", [](Bytes& d) { d.pop_back(); }},
        {"body longer than declared", [](Bytes& d) { d.push_back(0); }},
        {"declared length overflows", [](Bytes& d) { d[22] = 0xFF, d[23] = 0xFF; }},
        {"wrong magic", [](Bytes& d) { d[0] = 'X'; }},
        {"another version", [](Bytes& d) { d[4] = 1; }},
        {"unknown opcode", [](Bytes& d) { d[5] = 0; }},
        {"opcode in the gap", [](Bytes& d) { d[5] = 9; }},
        {"opcode past the last", [](Bytes& d) { d[5] = 14; }},
        {"TLV length past the end",
         [](Bytes& d) {
             // Item's TLV comes first in the body with length bytes 0x00 0x04; setting the high
             // byte to 1 gives 0x0104.
             d[HeaderSize + 2] = 0x01; // Item's length becomes 260
         }},
        {"TLV header cut in half",
         [](Bytes& d) {
             // Two bytes are half of a 4-byte TLV header.
             d.push_back(0);
             d.push_back(9);
             fixLength(d);
         }},
        {"duplicate TLV",
         [](Bytes& d) {
             // A second Item with another value; the length is fixed so the repeated type is the
             // only fault.
             const Bytes again = tlv(uint16_t(Field::Item), {0, 0, 0, 30});
             d.insert(d.end(), again.begin(), again.end());
             fixLength(d);
         }},
        {"oversize datagram",
         [](Bytes& d) {
             // A MaxDatagram-byte value pushes the datagram past MaxDatagram, while its length
             // byte pair still matches the body.
             const Bytes big = tlv(0x7777, Bytes(MaxDatagram, 'x'));
             d.insert(d.end(), big.begin(), big.end());
             fixLength(d);
         }},
    };
    for (const Case& c : cases) {
        Bytes d = good;
        c.spoil(d);
        EXPECT_FALSE(decode(d)) << c.name;
    }
}

TEST(Wire, EncodeRefusesWhatCannotTravelInOneDatagram) {
    Message m = sample();
    m.setText(Field::Value, std::string(MaxBody, 'x'));
    EXPECT_FALSE(encode(m));
    // Item's TLV takes 8 bytes and Value's header 4, so the body is exactly MaxBody bytes and the
    // datagram exactly MaxDatagram.
    m.setText(Field::Value, std::string(MaxBody - 4 - 8, 'x'));
    const auto bytes = encode(m);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), MaxDatagram);
    EXPECT_TRUE(decode(*bytes));
}

// The real codec against the plain reference of docs/protocol.md on generated messages and on datagrams
// mutated from them: the same accept or reject, the same content, the same bytes out, and round trips
// that keep everything. A fixed seed, so a failure repeats.

#include "ReferenceCodec.h"
#include "protocol/Wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace lumen::protocol {
namespace {

using testing::ReferenceDatagram;
using testing::ReferenceField;
namespace ref = testing;

// Copies header and fields into the reference's form, fields in the order m.fields iterates.
ReferenceDatagram toReference(const wire::Message& m) {
    ReferenceDatagram d;
    d.opcode = static_cast<uint8_t>(m.header.op);
    d.flags = m.header.flags;
    d.requestId = m.header.requestId;
    d.mac = m.header.mac;
    d.ip = m.header.ip;
    for (const auto& [type, value] : m.fields)
        d.fields.push_back({type, value});
    return d;
}

// A type repeated in the reference's list keeps its last value, so the comparison expects the real
// decoder to keep the last one too.
std::map<uint16_t, wire::Bytes> fieldMap(const std::vector<ReferenceField>& fields) {
    std::map<uint16_t, wire::Bytes> out;
    for (const ReferenceField& f : fields)
        out[f.type] = f.value;
    return out;
}

// Two lowercase hex digits per byte, e.g. {0xAB, 0x0F} gives "ab0f", so a failing datagram can be
// read from the message.
std::string show(const wire::Bytes& d) {
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d)
        out += std::string{Hex[b >> 4], Hex[b & 15]};
    return out;
}

// Every value comes from one mt19937 in the order of calls, so a new draw anywhere shifts all
// later messages and mutations for the same seed.
class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    // Uniform over 0..n-1; n must be at least 1, which is why at() is used only on a non-empty d.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    uint8_t byte() { return static_cast<uint8_t>(below(256)); }

    // Mostly known opcodes and the fields messages really carry; sometimes anything, sometimes too long.
    wire::Message message() {
        static const uint8_t Ops[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
        static const uint16_t Types[] = {1, 2, 3, 4, 5, 12, 16, 25, 26, 29, 30, 31, 34, 39, 0, 0xFFFF};
        wire::Message m;
        m.header.op = static_cast<wire::Op>(Ops[below(std::size(Ops))]);
        // One in four a random byte, otherwise 0 to 3.
        m.header.flags = below(4) == 0 ? byte() : static_cast<uint8_t>(below(4));
        m.header.requestId = static_cast<uint32_t>(rng_());
        for (uint8_t& b : m.header.mac)
            b = below(3) == 0 ? 0 : byte();
        m.header.ip = below(3) == 0 ? 0 : static_cast<uint32_t>(rng_());
        // Up to six fields, but a repeated type overwrites the earlier value, so a message can
        // carry fewer.
        const int count = below(7);
        for (int i = 0; i < count; ++i) {
            const uint16_t type =
                below(5) == 0 ? static_cast<uint16_t>(rng_()) : Types[below(std::size(Types))];
            // One length in twenty goes up to 1399, past the body limit, so encode may refuse. The
            // encode test compares that refusal, and the decode test skips such messages.
            const int length = below(20) == 0 ? below(1400) : below(40);
            wire::Bytes value(static_cast<std::size_t>(length));
            for (uint8_t& b : value)
                b = byte();
            m.fields[type] = value;
        }
        return m;
    }

    // One of the ways a datagram goes wrong on the way or in a forger's hands.
    void mutate(wire::Bytes& d) {
        const auto at = [&] { return static_cast<std::size_t>(below(static_cast<int>(d.size()))); };
        // Cases in order: flip one bit, truncate to any length, append one to six bytes, overwrite
        // a header byte, repeat the first TLV's type and length, overwrite a TLV length, overwrite
        // any byte, or resize to about the largest datagram.
        switch (below(8)) {
        case 0:
            if (!d.empty())
                d[at()] ^= static_cast<uint8_t>(1 << below(8));
            break;
        case 1:
            d.resize(static_cast<std::size_t>(below(static_cast<int>(d.size()) + 1)));
            break;
        case 2:
            for (int n = below(6) + 1; n > 0; --n)
                d.push_back(byte());
            break;
        case 3:
            if (d.size() > 7)
                d[4 + static_cast<std::size_t>(below(4))] = byte(); // version, opcode, flags, reserved
            break;
        case 4: // a TLV of the body again
            if (d.size() >= wire::HeaderSize + 4)
                d.insert(d.end(), d.begin() + wire::HeaderSize, d.begin() + wire::HeaderSize + 4);
            break;
        case 5:
            if (d.size() > wire::HeaderSize + 3)
                d[wire::HeaderSize + 2 + static_cast<std::size_t>(below(2))] = byte(); // a TLV length
            break;
        case 6:
            if (!d.empty())
                d[at()] = byte();
            break;
        default:
            // Sets the size to MaxDatagram, MaxDatagram + 1 or MaxDatagram + 2, padding with zeros
            // or cutting off the tail.
            d.resize(wire::MaxDatagram + static_cast<std::size_t>(below(3)), 0);
            break;
        }
        if (below(2) == 0 && d.size() >= wire::HeaderSize) { // a length that adds up, so the body is read
            // Big-endian body length in bytes 22 and 23: a 300-byte body gives 0x01 and 0x2C.
            d[22] = static_cast<uint8_t>((d.size() - wire::HeaderSize) >> 8);
            d[23] = static_cast<uint8_t>(d.size() - wire::HeaderSize);
        }
    }

private:
    std::mt19937 rng_;
};

// Appends one TLV with a value of `size` bytes and sets the body length to match.
void appendValue(wire::Bytes& d, std::size_t size) {
    // Type 2 with a two-byte big-endian length, the value filled with 'x'. The body length is then
    // rewritten, so the datagram passes the length check and its body is read.
    d.insert(d.end(), {0, 2, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    d.resize(d.size() + size, 'x');
    d[22] = static_cast<uint8_t>((d.size() - wire::HeaderSize) >> 8);
    d[23] = static_cast<uint8_t>(d.size() - wire::HeaderSize);
}

// Compares whole-datagram decoding, body-only decoding and the version reply, even when both
// decoders reject the datagram.
void expectSameDecoding(const wire::Bytes& d) {
    const auto real = wire::decode(d);
    const auto model = ref::referenceDecode(d);
    // ASSERT, so a disagreement stops the check before model or real is dereferenced.
    ASSERT_EQ(real.has_value(), model.has_value()) << show(d);
    if (real) {
        EXPECT_EQ(real->header.op, static_cast<wire::Op>(model->opcode)) << show(d);
        EXPECT_EQ(real->header.flags, model->flags) << show(d);
        EXPECT_EQ(real->header.requestId, model->requestId) << show(d);
        EXPECT_EQ(real->header.mac, model->mac) << show(d);
        EXPECT_EQ(real->header.ip, model->ip) << show(d);
        EXPECT_EQ(real->fields, fieldMap(model->fields)) << show(d);
        // Round trip: what decodes re-encodes to the reference's bytes and decodes to itself again.
        const auto again = wire::encode(*real);
        // Compares the optionals first, so two refusals would pass here and stop at the
        // ASSERT_TRUE below.
        ASSERT_EQ(again, ref::referenceEncode(*model)) << show(d);
        ASSERT_TRUE(again);
        const auto back = wire::decode(*again);
        ASSERT_TRUE(back) << show(d);
        EXPECT_EQ(back->fields, real->fields) << show(d);
    }
    // The bytes after the header; empty when d is no longer than a header, so decodeFields is also
    // tried on an empty body.
    const wire::Bytes body(d.size() > wire::HeaderSize ? d.begin() + wire::HeaderSize : d.end(), d.end());
    const auto realBody = wire::decodeFields(body);
    const auto modelBody = ref::referenceDecodeBody(body);
    ASSERT_EQ(realBody.has_value(), modelBody.has_value()) << show(body);
    if (realBody) {
        EXPECT_EQ(*realBody, fieldMap(*modelBody)) << show(body);
    }
    // Checked for every datagram, rejected ones included.
    EXPECT_EQ(wire::unsupportedVersionReply(d), ref::referenceVersionReply(d)) << show(d);
}

void expectSameEncoding(const wire::Message& m) {
    const auto real = wire::encode(m);
    ASSERT_EQ(real, ref::referenceEncode(toReference(m)));
    if (real) {
        const auto back = wire::decode(*real);
        ASSERT_TRUE(back) << show(*real);
        EXPECT_EQ(back->fields, m.fields);
        // Re-encoding the decoded message must reproduce the exact bytes.
        EXPECT_EQ(wire::encode(*back), real);
    }
    EXPECT_EQ(wire::encodeFields(m.fields), ref::referenceEncodeBody(toReference(m).fields));
    EXPECT_EQ(wire::encodePaddedFields(m.fields), ref::referencePaddedBody(toReference(m).fields));
    // padRequest changes a copy, so the checks above saw the unpadded message.
    wire::Message padded = m;
    wire::padRequest(padded);
    EXPECT_EQ(wire::encode(padded), ref::referencePaddedRequest(toReference(m)));
}

TEST(CodecDifferential, GeneratedMessagesEncodeAsTheReferenceDoes) {
    Generator generate(20261214);
    // HasFatalFailure ends the loop after the first failed ASSERT instead of repeating it for
    // every message.
    for (int i = 0; i < 1000 && !HasFatalFailure(); ++i)
        expectSameEncoding(generate.message());
}

TEST(CodecDifferential, MutatedDatagramsDecodeAsTheReferenceDoes) {
    Generator generate(1214);
    for (int i = 0; i < 3000 && !HasFatalFailure(); ++i) {
        wire::Message m = generate.message();
        // One message in three is padded, so padded requests are mutated as well.
        if (generate.below(3) == 0)
            wire::padRequest(m);
        auto datagram = wire::encode(m);
        // Messages encode refuses have no bytes to mutate.
        if (!datagram)
            continue;
        // One to three mutations on the same datagram.
        for (int round = generate.below(3); round >= 0; --round)
            generate.mutate(*datagram);
        expectSameDecoding(*datagram);
    }
}

TEST(CodecDifferential, EdgesOfTheFormatDecodeAsTheReferenceDoes) {
    wire::Message sample;
    sample.header.op = wire::Op::GetItem;
    struct Edge {
        const char* what;
        std::function<void(wire::Bytes&)> change; // of a bare GetItem header
    };
    const Edge edges[] = {
        {"nothing at all", [](wire::Bytes& d) { d.clear(); }},
        {"one byte short of a header", [](wire::Bytes& d) { d.pop_back(); }},
        {"a header and nothing else", [](wire::Bytes&) {}},
        {"exactly 1200 bytes", [](wire::Bytes& d) { appendValue(d, wire::MaxBody - 4); }},
        {"1201 bytes", [](wire::Bytes& d) { appendValue(d, wire::MaxBody - 3); }},
        {"an empty value", [](wire::Bytes& d) { appendValue(d, 0); }},
        {"version 1: answered with our version", [](wire::Bytes& d) { d[4] = 1; }},
        {"version 1 but a reply: never answered", [](wire::Bytes& d) { d[4] = 1, d[6] = wire::FlagReply; }},
        {"the reserved byte is ignored", [](wire::Bytes& d) { d[7] = 0xFF; }},
        {"flags beyond reply and error are kept", [](wire::Bytes& d) { d[6] = 0xFC; }},
    };
    for (const Edge& edge : edges) {
        // Each edge starts from a fresh encoding of the bare GetItem.
        wire::Bytes d = *wire::encode(sample);
        edge.change(d);
        SCOPED_TRACE(edge.what);
        expectSameDecoding(d);
    }
    for (int op = 0; op < 16; ++op) {
        wire::Bytes d = *wire::encode(sample);
        // Every value 0 to 15 in the opcode byte, known or not.
        d[5] = static_cast<uint8_t>(op);
        SCOPED_TRACE(op);
        expectSameDecoding(d);
    }
    // Requests at the edge of the padding: 396 bytes still take an empty Padding field, 397 do not.
    for (std::size_t valueSize = 360; valueSize < 380; ++valueSize) {
        wire::Message m = sample;
        m.set(wire::Field::Value, wire::Bytes(valueSize, 'v'));
        // expectSameEncoding also compares padRequest's output, which is what the padding edge is
        // about.
        expectSameEncoding(m);
    }
}

} // namespace
} // namespace lumen::protocol

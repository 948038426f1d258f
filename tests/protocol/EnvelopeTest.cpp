// The sealed envelope of a session: what goes in comes out at the other end, padded to its bucket, and
// nothing opens that was changed on the way, sealed for another session or direction, or answers
// another request.
#include "protocol/Envelope.h"

#include <gtest/gtest.h>

using namespace lumen::protocol;
using wire::Field;

namespace {

SessionKeys newKeys() {
    return {randomKey(), randomKey()};
}

const wire::Bytes Ticket = {'t', 'i', 'c', 'k', 'e', 't', 1, 2, 3};

// The request id, mac and ip set here are what the outer header must carry and what opened
// messages are compared against.
wire::Message clearRequest() {
    wire::Message m;
    m.header.op = wire::Op::SetItem;
    m.header.requestId = 0x01020304;
    m.header.mac = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
    m.header.ip = 0xC0A80014;
    m.setU32(Field::Item, 59);
    m.setText(Field::Value, "a wireless key");
    return m;
}

// Records a failure when the datagram does not parse, but returns an empty Message so the rest of
// the test still runs.
wire::Message decoded(const wire::Bytes& datagram) {
    auto m = wire::decode(datagram);
    EXPECT_TRUE(m);
    return m.value_or(wire::Message{});
}

// The padded inner plaintext length: the Sealed field's size minus SealOverhead. It assumes the
// field is present.
std::size_t innerSize(const wire::Message& outer) {
    return outer.get(Field::Sealed)->size() - SealOverhead;
}

} // namespace

TEST(Envelope, ARequestOpensAsSentUnderItsOuterHeaderPaddedToItsBucket) {
    const SessionKeys keys = newKeys();
    const auto sealed = envelope::sealRequest(keys, Ticket, 7, clearRequest());
    ASSERT_TRUE(sealed);
    const wire::Message outer = decoded(sealed->datagram);
    EXPECT_EQ(outer.header.op, wire::Op::Secure);
    EXPECT_EQ(sealed->header.op, wire::Op::Secure);
    EXPECT_EQ(outer.header.requestId, 0x01020304u);
    EXPECT_EQ(outer.header.mac, clearRequest().header.mac);
    EXPECT_EQ(outer.header.ip, 0xC0A80014u);
    EXPECT_EQ(*outer.get(Field::Ticket), Ticket);
    EXPECT_FALSE(outer.has(Field::Value)) << "nothing of the request travels in the clear";
    // The padded plaintext is a whole number of buckets, so a sealed body's length gives away only
    // its bucket count.
    EXPECT_EQ(innerSize(outer) % wire::SealedBucket, 0u);

    const auto opened = envelope::openRequest(keys, outer);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->sequence, 7u);
    EXPECT_EQ(opened->inner.header.op, wire::Op::SetItem);
    EXPECT_EQ(opened->inner.header.requestId, 0x01020304u);
    EXPECT_EQ(opened->inner.u32(Field::Item), 59u);
    EXPECT_EQ(opened->inner.text(Field::Value), "a wireless key");
}

TEST(Envelope, AReplyOpensForItsRequestOnlyWithItsRefusalSealedInside) {
    const SessionKeys keys = newKeys();
    wire::Message reply = clearRequest();
    // Keeps the request's op, id, mac and ip, but replaces its fields with only the ErrorCode.
    reply.fields.clear();
    reply.header.flags = wire::FlagReply | wire::FlagError;
    reply.setU16(Field::ErrorCode, static_cast<uint16_t>(wire::ErrorCode::BadValue));
    const auto datagram = envelope::sealReply(keys, 9, reply);
    ASSERT_TRUE(datagram);
    const wire::Message outer = decoded(*datagram);
    EXPECT_EQ(outer.header.op, wire::Op::Secure);
    // Outside, only FlagReply remains; the refusal is learned from the opened inner ErrorCode.
    EXPECT_EQ(outer.header.flags, wire::FlagReply) << "an error flag outside could be forged or stripped";
    EXPECT_EQ(innerSize(outer) % wire::SealedBucket, 0u);

    const auto opened = envelope::openReply(keys, outer, 9);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->u16(Field::ErrorCode), static_cast<uint16_t>(wire::ErrorCode::BadValue));
    EXPECT_EQ(opened->header.mac, reply.header.mac);
    // An old reply replayed in answer to a later request, or one meant for another request.
    EXPECT_FALSE(envelope::openReply(keys, outer, 8));
    // Both the older sequence 8 and the newer 10 are refused: the expected sequence must match
    // exactly.
    EXPECT_FALSE(envelope::openReply(keys, outer, 10));
}

TEST(Envelope, NothingOpensThatWasChangedOrSealedForAnotherSessionOrDirection) {
    const SessionKeys keys = newKeys();
    const wire::Message outer = decoded(envelope::sealRequest(keys, Ticket, 1, clearRequest())->datagram);
    // The untouched outer opens, so each later refusal comes from the one change made to it.
    ASSERT_TRUE(envelope::openRequest(keys, outer));

    // Every header field is bound: an attacker cannot redirect the request or change its id or flags.
    for (std::size_t at = 8; at < wire::HeaderSize - 2; ++at) {
        // Re-encoded on each pass so only one bit differs. Offsets 8 upward cover the request id,
        // mac and ip, and the loop stops before the two length bytes, whose change would make
        // decode fail instead.
        wire::Bytes datagram = *wire::encode(outer);
        datagram[at] ^= 0x01;
        const auto changed = wire::decode(datagram);
        ASSERT_TRUE(changed) << "byte " << at;
        EXPECT_FALSE(envelope::openRequest(keys, *changed)) << "header byte " << at;
    }
    // Flags sit at byte 6, outside the loop, so the outer flags are checked here on their own.
    wire::Message flagged = outer;
    flagged.header.flags = wire::FlagError;
    EXPECT_FALSE(envelope::openRequest(keys, flagged));

    wire::Message otherTicket = outer;
    otherTicket.set(Field::Ticket, {'t', 'i', 'c', 'k', 'e', 't', 1, 2, 4});
    EXPECT_FALSE(envelope::openRequest(keys, otherTicket)) << "a body moved under another session's ticket";

    wire::Message changedBody = outer;
    // Flips one bit of the sealed bytes' last byte.
    changedBody.fields[static_cast<uint16_t>(Field::Sealed)].back() ^= 0x80;
    EXPECT_FALSE(envelope::openRequest(keys, changedBody));

    wire::Message noTicket = outer;
    // With no ticket at all, openRequest must refuse rather than open against a header-only
    // associated data.
    noTicket.fields.erase(static_cast<uint16_t>(Field::Ticket));
    EXPECT_FALSE(envelope::openRequest(keys, noTicket));

    EXPECT_FALSE(envelope::openRequest(newKeys(), outer)) << "another session's keys";
    // The request was sealed for the camera, so opening it as a reply to sequence 1 must fail.
    EXPECT_FALSE(envelope::openReply(keys, outer, 1)) << "a request reflected back as its own reply";
    // Swapping the two keys must also fail, so each direction is bound to its own key.
    const SessionKeys swapped{keys.toClient, keys.toCamera};
    EXPECT_FALSE(envelope::openRequest(swapped, outer));
}

// Each outer is sealed by hand with a valid seal, so only its inner content can cause the refusal.
TEST(Envelope, AnInnerRequestWithoutSequenceOrKnownOperationDoesNotOpen) {
    const SessionKeys keys = newKeys();
    struct Case {
        const char* why;
        std::optional<uint64_t> seq;
        std::optional<uint8_t> innerOp;
    };
    const Case cases[] = {
        {"no sequence number", std::nullopt, uint8_t(wire::Op::GetItem)},
        {"no inner operation", 1, std::nullopt},
        {"an operation in the opcode gap", 1, 9},
        {"an operation past the last", 1, 14},
    };
    for (const Case& c : cases) {
        wire::Message inner;
        if (c.seq)
            inner.setU64(Field::Seq, *c.seq);
        if (c.innerOp)
            inner.setU8(Field::InnerOp, *c.innerOp);
        wire::Message outer = clearRequest();
        outer.fields.clear();
        outer.header.op = wire::Op::Secure;
        // The associated data is the outer header's associated form followed by the ticket. It has
        // to match what openRequest recomputes, or the seal would fail before the inner checks are
        // reached.
        wire::Bytes associated = wire::associatedHeader(outer.header);
        associated.insert(associated.end(), Ticket.begin(), Ticket.end());
        outer.set(Field::Ticket, Ticket);
        outer.set(Field::Sealed, seal(keys.toCamera, *wire::encodeFields(inner.fields), associated));
        EXPECT_FALSE(envelope::openRequest(keys, outer)) << c.why;
    }
}

// A Value of MaxBody bytes together with the Item field cannot fit. Both sealRequest and sealReply
// refuse it rather than seal part of it.
TEST(Envelope, WhatDoesNotFitInADatagramIsNotSealed) {
    const SessionKeys keys = newKeys();
    wire::Message request = clearRequest();
    request.setText(Field::Value, std::string(wire::MaxBody, 'x'));
    EXPECT_FALSE(envelope::sealRequest(keys, Ticket, 1, request));
    EXPECT_FALSE(envelope::sealReply(keys, 1, request));
}

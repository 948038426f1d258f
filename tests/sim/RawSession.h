#pragma once
// The client's side of the protocol done by hand, datagram by datagram, for tests that must send
// what a real client never would: a login over a RawUdp, then sealed requests built and replies
// opened with the session's keys, so a test can repeat, replay, alter or drop any one of them.

#include "RawUdp.h"
#include "protocol/Auth.h"
#include "protocol/Cpace.h"
#include "protocol/SessionCrypto.h"
#include "protocol/Wire.h"

#include <algorithm>
#include <string>

namespace lumen::simtest {

class RawSession {
public:
    // Logs in as `id` with `password` to the camera with this MAC; ok() tells whether it worked.
    // With `knownKey` the Argon2id key is not derived again (a test that logs in a hundred times).
    RawSession(RawUdp& udp, const protocol::wire::Mac& camera, const std::string& id,
               const std::string& password, std::optional<protocol::auth::Key> knownKey = std::nullopt)
        : udp_(udp), camera_(camera) {
        namespace wire = protocol::wire;
        wire::Message start = request(wire::Op::LoginStart, 1);
        start.setText(wire::Field::LoginId, id);
        wire::padRequest(start);
        udp_.send(*wire::encode(start));
        const auto started = answer();
        if (!started || started->header.isError()) {
            refused_ = started && started->u16(wire::Field::ErrorCode) ==
                                      static_cast<uint16_t>(wire::ErrorCode::LockedOut);
            return;
        }
        protocol::auth::Salt salt;
        std::copy_n(started->get(wire::Field::Salt)->begin(), 16, salt.begin());
        const auto key = knownKey ? knownKey
                                  : protocol::auth::deriveKey(password, salt,
                                                              {*started->u32(wire::Field::KdfOps),
                                                               *started->u32(wire::Field::KdfMem)});
        key_ = key;
        const auto sid = protocol::auth::randomBytes<16>();
        protocol::cpace::CpaceParty party(
            protocol::cpace::Role::Initiator, *key, sid,
            protocol::cpace::channelIdentifier(
                std::span(reinterpret_cast<const uint8_t*>(id.data()), id.size()), camera));
        wire::Message exchange = request(wire::Op::LoginExchange, 1); // one login, one request id
        exchange.setText(wire::Field::LoginId, id);
        exchange.set(wire::Field::Sid, wire::Bytes(sid.begin(), sid.end()));
        exchange.set(wire::Field::Share, wire::Bytes(party.share().begin(), party.share().end()));
        wire::padRequest(exchange);
        udp_.send(*wire::encode(exchange));
        const auto exchanged = answer();
        if (!exchanged || exchanged->header.isError()) {
            refused_ = exchanged && exchanged->u16(wire::Field::ErrorCode) ==
                                        static_cast<uint16_t>(wire::ErrorCode::LockedOut);
            return;
        }
        exchanged_ = true;
        protocol::cpace::Element share;
        std::copy_n(exchanged->get(wire::Field::Share)->begin(), 32, share.begin());
        protocol::cpace::Tag confirmation;
        std::copy_n(exchanged->get(wire::Field::Confirmation)->begin(), 64, confirmation.begin());
        const auto isk = party.finish(share);
        if (!isk || !party.peerConfirmed(confirmation))
            return;
        keys_ = protocol::sessionKeys(*isk);
        ticket_ = *exchanged->get(wire::Field::Ticket);
        ok_ = true;
    }

    bool ok() const { return ok_; }
    // Whether the camera answered the exchange at all (a guess it counted), and the key used.
    bool exchanged() const { return exchanged_; }
    const std::optional<protocol::auth::Key>& key() const { return key_; }
    // The camera refused to take a login from this source for now.
    bool refused() const { return refused_; }

    // A sealed request of the session: `inner` carries the operation's fields.
    protocol::wire::Bytes seal(protocol::wire::Op op, protocol::wire::Message inner, uint64_t sequence,
                               uint32_t requestId, uint32_t targetIp = 0) const {
        namespace wire = protocol::wire;
        inner.setU64(wire::Field::Seq, sequence);
        inner.setU8(wire::Field::InnerOp, static_cast<uint8_t>(op));
        wire::Message outer = request(wire::Op::Secure, requestId);
        outer.header.ip = targetIp;
        wire::Bytes associated = wire::associatedHeader(outer.header);
        associated.insert(associated.end(), ticket_.begin(), ticket_.end());
        outer.set(wire::Field::Ticket, ticket_);
        outer.set(wire::Field::Sealed,
                  protocol::seal(keys_.toCamera, *wire::encodeFields(inner.fields), associated));
        return *wire::encode(outer);
    }

    // The inner fields of a sealed reply; nothing when it does not open under the session's key.
    std::optional<protocol::wire::Message> open(const protocol::wire::Bytes& datagram) const {
        namespace wire = protocol::wire;
        const auto outer = wire::decode(datagram);
        const wire::Bytes* sealed = outer ? outer->get(wire::Field::Sealed) : nullptr;
        const auto plain =
            sealed ? protocol::open(keys_.toClient, *sealed, wire::associatedHeader(outer->header))
                   : std::nullopt;
        const auto fields = plain ? wire::decodeFields(*plain) : std::nullopt;
        if (!fields)
            return std::nullopt;
        wire::Message inner;
        inner.header = outer->header;
        inner.fields = *fields;
        return inner;
    }

private:
    protocol::wire::Message request(protocol::wire::Op op, uint32_t requestId) const {
        protocol::wire::Message m;
        m.header.op = op;
        m.header.requestId = requestId;
        m.header.mac = camera_;
        return m;
    }
    std::optional<protocol::wire::Message> answer() {
        const auto datagram = udp_.receive(1000);
        return datagram ? protocol::wire::decode(*datagram) : std::nullopt;
    }

    RawUdp& udp_;
    protocol::wire::Mac camera_;
    protocol::SessionKeys keys_{};
    protocol::wire::Bytes ticket_;
    bool ok_ = false;
    bool refused_ = false;
    bool exchanged_ = false;
    std::optional<protocol::auth::Key> key_;
};

} // namespace lumen::simtest

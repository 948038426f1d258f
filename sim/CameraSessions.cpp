#include "CameraSessions.h"

#include "protocol/Cpace.h"

#include <algorithm>

namespace lumen::sim {

namespace wire = camera::wire;
namespace cpace = protocol::cpace;
using wire::Field;

namespace {

constexpr auto TicketLifetime = std::chrono::minutes(15);
constexpr std::size_t SessionsKept = 64;
constexpr std::size_t SourcesKept = 1024;
constexpr int MaxThrottleDoublings = 4;
const wire::Bytes TicketLabel = {'t', 'i', 'c', 'k', 'e', 't'};

void putU64(wire::Bytes& out, uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

uint64_t readU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

template <typename Map, typename Time> void evictOldest(Map& map, std::size_t keep, Time lastUsedOf) {
    while (map.size() > keep) {
        auto oldest = std::min_element(map.begin(), map.end(), [&](const auto& a, const auto& b) {
            return lastUsedOf(a.second) < lastUsedOf(b.second);
        });
        map.erase(oldest);
    }
}

} // namespace

CameraSessions::CameraSessions(int attemptsBeforeThrottle, int throttleMs)
    : attemptsBeforeThrottle_(attemptsBeforeThrottle), throttleMs_(throttleMs),
      ticketKey_(protocol::randomKey()) {}

std::optional<uint32_t> CameraSessions::refusesLoginsFor(uint32_t source, Clock::time_point now) const {
    const auto it = sources_.find(source);
    if (it == sources_.end() || now >= it->second.until)
        return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::seconds>(it->second.until - now).count();
    return static_cast<uint32_t>(std::max<long long>(1, left));
}

void CameraSessions::countAttempt(uint32_t source, Clock::time_point now) {
    Source& s = sources_[source];
    s.lastSeen = now;
    if (attemptsBeforeThrottle_ <= 0 || ++s.attempts < attemptsBeforeThrottle_)
        return;
    // Each throttle of the same source lasts twice as long as the one before, up to a limit; a
    // successful login from the source starts it afresh.
    s.attempts = 0;
    const int doublings = std::min(s.throttles++, MaxThrottleDoublings);
    s.until = now + std::chrono::milliseconds(static_cast<long long>(throttleMs_) << doublings);
    evictOldest(sources_, SourcesKept, [](const Source& x) { return x.lastSeen; });
}

std::optional<CameraSessions::Answer>
CameraSessions::respond(const camera::auth::Key& key, const wire::Mac& camera, const std::string& loginId,
                        const wire::Bytes& sid, const cpace::Element& clientShare, uint32_t exchangeRequestId,
                        Clock::time_point now) {
    cpace::CpaceParty party(
        cpace::Role::Responder, key, sid,
        cpace::channelIdentifier(
            camera, std::span(reinterpret_cast<const uint8_t*>(loginId.data()), loginId.size())));
    const auto isk = party.finish(clientShare);
    if (!isk)
        return std::nullopt;
    const protocol::SessionKeys keys = protocol::sessionKeys(*isk);
    const auto sessionId = camera::auth::randomBytes<16>();
    wire::Bytes plain(sessionId.begin(), sessionId.end());
    plain.insert(plain.end(), keys.toCamera.begin(), keys.toCamera.end());
    plain.insert(plain.end(), keys.toClient.begin(), keys.toClient.end());
    putU64(plain, static_cast<uint64_t>(now.time_since_epoch().count()));
    putU64(plain, exchangeRequestId);
    plain.insert(plain.end(), loginId.begin(), loginId.end());
    Answer answer{party.share(), party.confirmation(), protocol::seal(ticketKey_, plain, TicketLabel)};
    std::fill(plain.begin(), plain.end(), 0);
    return answer;
}

std::optional<CameraSessions::TicketContents> CameraSessions::readTicket(const wire::Bytes& ticket) const {
    const auto plain = protocol::open(ticketKey_, ticket, TicketLabel);
    constexpr std::size_t fixedPart = 16 + 32 + 32 + 8 + 8;
    if (!plain || plain->size() < fixedPart)
        return std::nullopt;
    TicketContents t;
    t.sessionId.assign(plain->begin(), plain->begin() + 16);
    std::copy(plain->begin() + 16, plain->begin() + 48, t.keys.toCamera.begin());
    std::copy(plain->begin() + 48, plain->begin() + 80, t.keys.toClient.begin());
    t.issued = Clock::time_point(Clock::duration(static_cast<Clock::rep>(readU64(plain->data() + 80))));
    t.exchangeRequestId = static_cast<uint32_t>(readU64(plain->data() + 88));
    t.loginId.assign(plain->begin() + fixedPart, plain->end());
    return t;
}

std::optional<wire::Message> CameraSessions::peek(const wire::Message& request) const {
    const wire::Bytes* ticket = request.get(Field::Ticket);
    const wire::Bytes* sealed = request.get(Field::Sealed);
    const auto contents = ticket && sealed ? readTicket(*ticket) : std::nullopt;
    if (!contents)
        return std::nullopt;
    wire::Bytes associated = wire::associatedHeader(request.header);
    associated.insert(associated.end(), ticket->begin(), ticket->end());
    const auto plain = protocol::open(contents->keys.toCamera, *sealed, associated);
    const auto fields = plain ? wire::decodeFields(*plain) : std::nullopt;
    if (!fields)
        return std::nullopt;
    wire::Message inner;
    inner.header = request.header;
    inner.fields = *fields;
    const auto op = inner.u8(Field::InnerOp);
    if (!op || !wire::isKnownOp(*op))
        return std::nullopt;
    inner.header.op = static_cast<wire::Op>(*op);
    return inner;
}

CameraSessions::Opened CameraSessions::open(const wire::Message& request, uint32_t source,
                                            Clock::time_point now) {
    Opened out;
    const wire::Bytes* ticket = request.get(Field::Ticket);
    const wire::Bytes* sealed = request.get(Field::Sealed);
    if (!ticket || !sealed)
        return out;
    const auto contents = readTicket(*ticket);
    if (!contents || now - contents->issued > TicketLifetime)
        return out;
    wire::Bytes associated = wire::associatedHeader(request.header);
    associated.insert(associated.end(), ticket->begin(), ticket->end());
    const auto plain = protocol::open(contents->keys.toCamera, *sealed, associated);
    if (!plain) {
        out.kind = Opened::Kind::Malformed; // not sealed with this session's key: not from its client
        return out;
    }
    const auto fields = wire::decodeFields(*plain);
    const auto inner = [&] {
        wire::Message m;
        m.header = request.header;
        if (fields)
            m.fields = *fields;
        return m;
    }();
    const auto sequence = inner.u64(Field::Seq);
    const auto op = inner.u8(Field::InnerOp);
    if (!fields || !sequence || !op || !wire::isKnownOp(*op)) {
        out.kind = Opened::Kind::Malformed;
        return out;
    }
    out.inner = inner;
    out.inner.header.op = static_cast<wire::Op>(*op);
    out.loginId = contents->loginId;
    out.sequence = *sequence;
    auto [at, created] = sessions_.try_emplace(contents->sessionId);
    Session& session = at->second;
    if (created) {
        // The first sealed request proves the source knew the password: its attempts start afresh.
        session.keys = contents->keys;
        out.firstOfSession = true;
        out.loginRequestId = contents->exchangeRequestId;
        sources_.erase(source);
    } else if (*sequence < session.lastSequence ||
               (*sequence == session.lastSequence && session.lastReply.empty())) {
        out.kind = Opened::Kind::Replayed;
        return out;
    } else if (*sequence == session.lastSequence) {
        out.kind = Opened::Kind::Repeated;
        out.cached = session.lastReply;
        return out;
    }
    session.lastSequence = *sequence;
    session.lastReply.clear();
    session.lastUsed = now;
    out.kind = Opened::Kind::Fresh;
    evictOldest(sessions_, SessionsKept, [](const Session& x) { return x.lastUsed; });
    return out;
}

std::optional<wire::Bytes> CameraSessions::sealReply(const wire::Message& request, const Opened& opened,
                                                     wire::Message reply) {
    const auto contents = readTicket(*request.get(Field::Ticket));
    auto session = contents ? sessions_.find(contents->sessionId) : sessions_.end();
    if (session == sessions_.end())
        return std::nullopt;
    reply.setU64(Field::Seq, opened.sequence);
    const auto inner = wire::encodeFields(reply.fields);
    if (!inner)
        return std::nullopt;
    wire::Message outer;
    outer.header = reply.header;
    outer.header.op = wire::Op::Secure;
    outer.header.flags = wire::FlagReply;
    outer.set(Field::Sealed,
              protocol::seal(session->second.keys.toClient, *inner, wire::associatedHeader(outer.header)));
    auto bytes = wire::encode(outer);
    if (bytes)
        session->second.lastReply = *bytes;
    return bytes;
}

void CameraSessions::forgetAll() {
    sessions_.clear();
    ticketKey_ = protocol::randomKey();
}

} // namespace lumen::sim

/*
 * Keeps the simulated camera's login sessions with no per-login state until the first sealed
 * request: respond seals the session keys, issue time, payer and exchange details into a ticket
 * under ticketKey_, and the client sends that ticket with every sealed request. open reads the
 * ticket, checks its age, opens the envelope and tracks each session's sequence and cached reply,
 * so replays are refused and repeats get the same bytes. sealReply looks up the session that open
 * created, so it must follow open for a Fresh request. Login tokens sealed under tokenKey_ let
 * payerOf give a client that proved its password a guessing budget of its own.
 */
#include "CameraSessions.h"

#include "protocol/Cpace.h"
#include "protocol/Envelope.h"

#include <algorithm>
#include <sodium.h>

namespace lumen::sim {

namespace wire = protocol::wire;
namespace cpace = protocol::cpace;
using wire::Field;

namespace {

// open refuses tickets older than this even when they decrypt, and a session's retired entry lasts
// until issued time plus this.
constexpr auto TicketLifetime = std::chrono::minutes(15);
// Past this many live sessions, open retires the least recently used ones.
constexpr std::size_t SessionsKept = 64;
// Past this many retired sessions the ticket key is replaced instead: every client logs in again, and
// memory stays bounded whatever the rate of logins.
constexpr std::size_t RetiredKept = 16384;
// Passed to seal and open as associated data, so a sealed value only opens under the label it was
// sealed with.
const wire::Bytes TicketLabel = {'t', 'i', 'c', 'k', 'e', 't'};
const wire::Bytes TokenLabel = {'l', 'o', 'g', 'i', 'n', '-', 't', 'o', 'k', 'e', 'n'};
// Length of session ids and token ids, and of the token-id slot in a ticket.
constexpr std::size_t IdBytes = 16;

// Big-endian, most significant byte first: 0x0102 becomes six zero bytes, then 01 02. readU64
// reads it back the same way.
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

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A token's proof key, derived from the camera's secret and the token's id: nothing to store.
protocol::auth::Key tokenProofKey(const protocol::SymmetricKey& secret, const wire::Bytes& tokenId) {
    protocol::auth::Key key;
    // Keyed generic hash of the token id under the secret. The same id always gives the same key,
    // so payerOf can recompute the key that issueToken handed out.
    crypto_generichash(key.data(), key.size(), tokenId.data(), tokenId.size(), secret.data(), secret.size());
    return key;
}

} // namespace

CameraSessions::CameraSessions(LoginBudgets::Limits limits)
    : budgets_(limits), ticketKey_(protocol::randomKey()), tokenKey_(protocol::randomKey()) {}

// The sealed token is 16 random id bytes followed by the login id; key receives the matching proof
// key for the client.
std::optional<wire::Bytes> CameraSessions::issueToken(const std::string& loginId,
                                                      protocol::auth::Key& key) const {
    const auto tokenId = protocol::auth::randomBytes<IdBytes>();
    wire::Bytes plain(tokenId.begin(), tokenId.end());
    plain.insert(plain.end(), loginId.begin(), loginId.end());
    key = tokenProofKey(tokenKey_, wire::Bytes(tokenId.begin(), tokenId.end()));
    return protocol::seal(tokenKey_, plain, TokenLabel);
}

// Every failed check still returns the payer, only without a token. A token counts only if it
// opens under tokenKey_, names the same login id and comes with a matching proof over sid, share
// and login id.
LoginBudgets::Payer CameraSessions::payerOf(const wire::Message& exchange, uint32_t source,
                                            bool account) const {
    LoginBudgets::Payer payer{source, exchange.text(Field::LoginId).value_or(""), account, std::nullopt};
    const wire::Bytes* token = exchange.get(Field::LoginToken);
    const wire::Bytes* proof = exchange.get(Field::TokenProof);
    const wire::Bytes* sid = exchange.get(Field::Sid);
    const wire::Bytes* share = exchange.get(Field::Share);
    // A proof of any other length is ignored before anything is opened.
    if (!token || !proof || !sid || !share || proof->size() != protocol::auth::Key{}.size())
        return payer;
    const auto plain = protocol::open(tokenKey_, *token, TokenLabel);
    if (!plain || plain->size() < IdBytes ||
        std::string(plain->begin() + IdBytes, plain->end()) != payer.loginId)
        return payer;
    const wire::Bytes tokenId(plain->begin(), plain->begin() + IdBytes);
    auto key = tokenProofKey(tokenKey_, tokenId);
    const auto expected = protocol::auth::tokenProof(key, *sid, *share, payer.loginId);
    protocol::auth::wipe(key);
    // sodium_memcmp compares in constant time, so timing does not reveal how many proof bytes
    // matched.
    if (sodium_memcmp(expected.data(), proof->data(), expected.size()) == 0)
        payer.token = tokenId;
    return payer;
}

std::optional<CameraSessions::Answer>
CameraSessions::respond(const protocol::auth::Key& key, const wire::Mac& camera,
                        const LoginBudgets::Payer& payer, const wire::Bytes& sid,
                        const cpace::Element& clientShare, uint32_t exchangeRequestId,
                        Clock::time_point now) {
    cpace::CpaceParty party(cpace::Role::Responder, key, sid,
                            cpace::channelIdentifier(bytesOf(payer.loginId), camera));
    const auto isk = party.finish(clientShare);
    if (!isk)
        return std::nullopt;
    // Charged only after finish accepts the share. open refunds it when the session's first sealed
    // request arrives, so only exchanges that are never followed up stay charged.
    budgets_.charge(payer, sid, now);
    protocol::SessionKeys keys = protocol::sessionKeys(*isk);
    const auto sessionId = protocol::auth::randomBytes<IdBytes>();
    wire::Bytes plain(sessionId.begin(), sessionId.end());
    plain.insert(plain.end(), keys.toCamera.begin(), keys.toCamera.end());
    plain.insert(plain.end(), keys.toClient.begin(), keys.toClient.end());
    // Ticket layout: 16 id, 32 toCamera, 32 toClient, 8 issue time, 8 request id, 16 sid, 16 token
    // id (zeros when there is none), 1 account flag, then the login id. readTicket reads the same
    // offsets.
    putU64(plain, static_cast<uint64_t>(now.time_since_epoch().count()));
    putU64(plain, exchangeRequestId);
    plain.insert(plain.end(), sid.begin(), sid.end());
    const wire::Bytes tokenId = payer.token.value_or(wire::Bytes(IdBytes, 0));
    plain.insert(plain.end(), tokenId.begin(), tokenId.end());
    plain.push_back(payer.account ? 1 : 0);
    plain.insert(plain.end(), payer.loginId.begin(), payer.loginId.end());
    // The camera keeps nothing from the exchange: after sealing, its copies of the keys and the
    // plaintext are wiped.
    Answer answer{party.share(), party.confirmation(), protocol::seal(ticketKey_, plain, TicketLabel)};
    protocol::auth::wipe(plain);
    protocol::auth::wipe(keys.toCamera);
    protocol::auth::wipe(keys.toClient);
    return answer;
}

std::optional<CameraSessions::TicketContents> CameraSessions::readTicket(const wire::Bytes& ticket) const {
    auto plain = protocol::open(ticketKey_, ticket, TicketLabel);
    // 16+32+32+8+8+16+16+1 = 129, so the account flag sits at p[128] and the login id starts at
    // offset 129.
    constexpr std::size_t fixedPart = IdBytes + 32 + 32 + 8 + 8 + 16 + IdBytes + 1;
    if (!plain || plain->size() < fixedPart) {
        if (plain)
            protocol::auth::wipe(*plain);
        return std::nullopt;
    }
    const uint8_t* p = plain->data();
    TicketContents t;
    t.sessionId.assign(p, p + IdBytes);
    std::copy(p + 16, p + 48, t.keys.toCamera.begin());
    std::copy(p + 48, p + 80, t.keys.toClient.begin());
    t.issued = Clock::time_point(Clock::duration(static_cast<Clock::rep>(readU64(p + 80))));
    t.exchangeRequestId = static_cast<uint32_t>(readU64(p + 88));
    t.sid.assign(p + 96, p + 112);
    t.tokenId.assign(p + 112, p + 128);
    // An all-zero id means respond had no token, so the payer open rebuilds carries none.
    if (std::all_of(t.tokenId.begin(), t.tokenId.end(), [](uint8_t b) { return b == 0; }))
        t.tokenId.clear();
    t.account = p[128] == 1;
    t.loginId.assign(plain->begin() + fixedPart, plain->end());
    protocol::auth::wipe(*plain);
    return t;
}

// Opens the inner message without checking age, sequence or retirement, and changes no state.
std::optional<wire::Message> CameraSessions::peek(const wire::Message& request) const {
    const wire::Bytes* ticket = request.get(Field::Ticket);
    const auto contents = ticket ? readTicket(*ticket) : std::nullopt;
    auto opened = contents ? protocol::envelope::openRequest(contents->keys, request) : std::nullopt;
    if (!opened)
        return std::nullopt;
    return std::move(opened->inner);
}

CameraSessions::Opened CameraSessions::open(const wire::Message& request, uint32_t source,
                                            Clock::time_point now) {
    Opened out;
    const wire::Bytes* ticket = request.get(Field::Ticket);
    const wire::Bytes* sealed = request.get(Field::Sealed);
    if (!ticket || !sealed)
        return out;
    const auto contents = readTicket(*ticket);
    // Missing, unreadable or expired tickets leave out at its default kind.
    if (!contents || now - contents->issued > TicketLifetime)
        return out;
    auto inside = protocol::envelope::openRequest(contents->keys, request);
    if (!inside) {
        out.kind = Opened::Kind::Malformed; // not sealed with this session's key: not from its client
        return out;
    }
    const uint64_t sequence = inside->sequence;
    out.inner = std::move(inside->inner);
    out.loginId = contents->loginId;
    out.sessionId = contents->sessionId;
    out.sequence = sequence;
    // The inner message is filled in, but the kind stays at its default.
    if (retired_.count(contents->sessionId))
        return out; // Unknown: the client logs in again
    // A session entry is created only by the first request that opens with its ticket's keys.
    auto [at, created] = sessions_.try_emplace(contents->sessionId);
    Session& session = at->second;
    if (created) {
        // The first sealed request proves the client knew the password: the exchange's guess is given
        // back, and its payer's pauses start afresh.
        session.keys = contents->keys;
        session.expires = contents->issued + TicketLifetime;
        out.firstOfSession = true;
        out.loginRequestId = contents->exchangeRequestId;
        LoginBudgets::Payer payer{source, contents->loginId, contents->account, std::nullopt};
        if (!contents->tokenId.empty())
            payer.token = contents->tokenId;
        budgets_.refund(payer, contents->sid, now);
    } else if (sequence < session.lastSequence ||
               (sequence == session.lastSequence && session.lastReply.empty())) {
        out.kind = Opened::Kind::Replayed;
        return out;
    } else if (sequence == session.lastSequence) {
        out.kind = Opened::Kind::Repeated;
        out.cached = session.lastReply;
        out.fromElsewhere = source != session.lastSender;
        return out;
    }
    session.lastSequence = sequence;
    session.lastReply.clear();
    session.lastSender = source;
    session.lastUsed = now;
    out.kind = Opened::Kind::Fresh;
    // Linear scan for the oldest lastUsed. The session is retired, so its ticket stays refused
    // until it would have expired anyway.
    while (sessions_.size() > SessionsKept) {
        const auto oldest =
            std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
        retire(oldest->first, oldest->second.expires);
        sessions_.erase(oldest);
    }
    return out;
}

void CameraSessions::retire(const wire::Bytes& sessionId, Clock::time_point expires) {
    // Uses the clock itself rather than the caller's time to drop expired entries before adding
    // one.
    const auto now = Clock::now();
    std::erase_if(retired_, [&](const auto& entry) { return entry.second <= now; });
    retired_[sessionId] = expires;
    // A fresh ticket key makes every outstanding ticket unreadable, so clearing both maps loses
    // nothing that could still be used.
    if (retired_.size() > RetiredKept) {
        // Every ticket out there becomes unknown at once: the clients log in again.
        ticketKey_ = protocol::randomKey();
        sessions_.clear();
        retired_.clear();
    }
}

// Returns nullopt when the session was retired or cleared after open found it.
std::optional<wire::Bytes> CameraSessions::sealReply(const Opened& opened, wire::Message reply) {
    auto session = sessions_.find(opened.sessionId);
    if (session == sessions_.end())
        return std::nullopt;
    const auto sealedReply = [&](const wire::Message& inner) {
        return protocol::envelope::sealReply(session->second.keys, opened.sequence, inner);
    };
    std::optional<wire::Bytes> bytes;
    // Only the first reply of a session carries a token.
    if (opened.firstOfSession) {
        // The session's client proved the password: it gets a token for a guessing budget of its own.
        protocol::auth::Key key;
        wire::Message withToken = reply;
        if (const auto token = issueToken(opened.loginId, key)) {
            withToken.set(Field::LoginToken, *token);
            withToken.set(Field::TokenKey, wire::Bytes(key.begin(), key.end()));
            bytes = sealedReply(withToken);
            // Wipes the copy of the token key held in the message once it is sealed.
            protocol::auth::wipe(withToken.fields[static_cast<uint16_t>(Field::TokenKey)]);
        }
        protocol::auth::wipe(key);
    }
    if (!bytes)
        bytes = sealedReply(reply); // a reply too long to carry a token still goes out
    // Cached so that a repeat of this sequence gets these same bytes back.
    if (bytes)
        session->second.lastReply = *bytes;
    return bytes;
}

// tokenKey_ is kept, so tokens already issued still prove their holders at the next login.
void CameraSessions::forgetAll() {
    sessions_.clear();
    retired_.clear(); // their tickets die with the key
    ticketKey_ = protocol::randomKey();
}

} // namespace lumen::sim

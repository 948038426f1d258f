#pragma once
// A simulated camera's sessions, as a camera keeps them: the CPace responder without any state per
// exchange (the session's keys travel back to the camera inside a ticket sealed under the camera's own
// key), the opening of sealed requests with replay protection, login tokens, and the guessing budgets
// of LoginBudgets.h. State is kept only for sessions whose client proved it knows the password (and the
// ids of those dropped, until their tickets expire), and for bounded numbers of budgets. Not
// thread-safe: the simulator serialises calls.

#include "LoginBudgets.h"
#include "Scenario.h"
#include "protocol/Auth.h"
#include "protocol/SessionCrypto.h"
#include "protocol/Wire.h"

#include <chrono>
#include <map>
#include <optional>

namespace lumen::sim {

using Clock = std::chrono::steady_clock;

class CameraSessions {
public:
    explicit CameraSessions(LoginBudgets::Limits limits);

    // Who pays for a LoginExchange: its login token when it shows a valid one with a proof for this
    // exchange, its source and login id otherwise.
    LoginBudgets::Payer payerOf(const protocol::wire::Message& exchange, uint32_t source, bool account) const;
    // The seconds to wait when this exchange may not be answered now.
    std::optional<uint32_t> refusal(const LoginBudgets::Payer& payer, const protocol::wire::Bytes& sid,
                                    Clock::time_point now) {
        return budgets_.refusal(payer, sid, now);
    }

    // The responder's half of CPace over `key` (a decoy key for an unknown login id), charged to
    // `payer`: the camera's share, its confirmation tag and the ticket; nothing when the client's
    // share is degenerate.
    struct Answer {
        protocol::cpace::Element share;
        protocol::cpace::Tag confirmation;
        protocol::wire::Bytes ticket;
    };
    std::optional<Answer> respond(const protocol::auth::Key& key, const protocol::wire::Mac& camera,
                                  const LoginBudgets::Payer& payer, const protocol::wire::Bytes& sid,
                                  const protocol::cpace::Element& clientShare, uint32_t exchangeRequestId,
                                  Clock::time_point now);

    // Opens a sealed request. Unknown: the ticket is not ours or expired (answer SessionUnknown).
    // Replayed: an old sequence number (drop it). Repeated: the last request again (resend `cached`).
    struct Opened {
        enum class Kind { Fresh, Repeated, Replayed, Unknown, Malformed } kind = Kind::Unknown;
        protocol::wire::Message inner;
        std::string loginId;
        protocol::wire::Bytes sessionId;
        uint64_t sequence = 0;
        std::optional<protocol::wire::Bytes> cached; // Repeated: the reply sent before
        bool firstOfSession = false;
        uint32_t loginRequestId = 0; // the request id of the exchange that opened the session
        // Repeated: the cached reply may go only where an unsealed one may (no larger than three
        // times the request), since this request did not come from the address the first one did.
        bool fromElsewhere = false;
    };
    Opened open(const protocol::wire::Message& request, uint32_t source, Clock::time_point now);

    // The inner request of a sealed one, without any effect on the session (for the journal of a
    // camera that does not answer); nothing when it cannot be opened.
    std::optional<protocol::wire::Message> peek(const protocol::wire::Message& request) const;

    // Seals the reply to an opened request and remembers it for a repetition. The first reply of a
    // session carries a new login token and its key.
    std::optional<protocol::wire::Bytes> sealReply(const Opened& opened, protocol::wire::Message reply);

    // A restart forgets every session and issues tickets under a new key. Login tokens and the
    // guessing budgets outlive it.
    void forgetAll();

private:
    struct Session {
        protocol::SessionKeys keys;
        uint64_t lastSequence = 0;
        protocol::wire::Bytes lastReply;
        uint32_t lastSender = 0;
        Clock::time_point lastUsed;
        Clock::time_point expires;
    };
    struct TicketContents {
        protocol::wire::Bytes sessionId;
        protocol::SessionKeys keys;
        Clock::time_point issued;
        uint32_t exchangeRequestId = 0;
        protocol::wire::Bytes sid;     // the exchange's, for its budget
        protocol::wire::Bytes tokenId; // the token it was charged to; empty when none
        bool account = false;
        std::string loginId;
        ~TicketContents() {
            protocol::auth::wipe(keys.toCamera);
            protocol::auth::wipe(keys.toClient);
        }
    };
    std::optional<TicketContents> readTicket(const protocol::wire::Bytes& ticket) const;
    std::optional<protocol::wire::Bytes> issueToken(const std::string& loginId,
                                                    protocol::auth::Key& key) const;
    void retire(const protocol::wire::Bytes& sessionId, Clock::time_point expires);

    LoginBudgets budgets_;
    protocol::SymmetricKey ticketKey_;
    protocol::SymmetricKey tokenKey_; // the camera's own secret for login tokens; kept over restarts
    std::map<protocol::wire::Bytes, Session> sessions_;
    // Sessions dropped from the table while their tickets are still valid: such a ticket is refused
    // (the client logs in again), so that a captured request cannot re-create its session and run again.
    std::map<protocol::wire::Bytes, Clock::time_point> retired_;
};

} // namespace lumen::sim

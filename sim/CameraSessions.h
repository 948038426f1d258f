#pragma once
// A simulated camera's sessions, as a camera keeps them: the CPace responder without any state per
// exchange (the session's keys travel back to the camera inside a ticket sealed under the camera's own
// key), the opening of sealed requests with replay protection, and per-source throttling of login
// attempts with growing back-off. State is kept only for sessions whose client proved it knows the
// password, and for a bounded number of sources. Not thread-safe: the simulator serialises calls.

#include "Scenario.h"
#include "camera/Auth.h"
#include "camera/Wire.h"
#include "protocol/SessionCrypto.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>

namespace lumen::sim {

using Clock = std::chrono::steady_clock;

class CameraSessions {
public:
    CameraSessions(int attemptsBeforeThrottle, int throttleMs);

    // Whether this source may try a login now; the seconds to wait when not.
    std::optional<uint32_t> refusesLoginsFor(uint32_t source, Clock::time_point now) const;
    // An exchange was answered for this source: one more attempt that has not (yet) succeeded.
    void countAttempt(uint32_t source, Clock::time_point now);

    // The responder's half of CPace over `key` (a decoy key for an unknown login id): the camera's
    // share, its confirmation tag and the ticket; nothing when the client's share is degenerate.
    struct Answer {
        protocol::cpace::Element share;
        protocol::cpace::Tag confirmation;
        camera::wire::Bytes ticket;
    };
    std::optional<Answer> respond(const camera::auth::Key& key, const camera::wire::Mac& camera,
                                  const std::string& loginId, const camera::wire::Bytes& sid,
                                  const protocol::cpace::Element& clientShare, uint32_t exchangeRequestId,
                                  Clock::time_point now);

    // Opens a sealed request. Unknown: the ticket is not ours or expired (answer SessionUnknown).
    // Replayed: an old sequence number (drop it). Repeated: the last request again (resend `cached`).
    struct Opened {
        enum class Kind { Fresh, Repeated, Replayed, Unknown, Malformed } kind = Kind::Unknown;
        camera::wire::Message inner;
        std::string loginId;
        uint64_t sequence = 0;
        std::optional<camera::wire::Bytes> cached; // Repeated: the reply sent before
        bool firstOfSession = false;
        uint32_t loginRequestId = 0; // the request id of the exchange that opened the session
    };
    Opened open(const camera::wire::Message& request, uint32_t source, Clock::time_point now);

    // The inner request of a sealed one, without any effect on the session (for the journal of a
    // camera that does not answer); nothing when it cannot be opened.
    std::optional<camera::wire::Message> peek(const camera::wire::Message& request) const;

    // Seals the reply to an opened request and remembers it for a repetition.
    std::optional<camera::wire::Bytes> sealReply(const camera::wire::Message& request, const Opened& opened,
                                                 camera::wire::Message reply);

    // A restart forgets every session and issues tickets under a new key.
    void forgetAll();

private:
    struct Session {
        protocol::SessionKeys keys;
        uint64_t lastSequence = 0;
        camera::wire::Bytes lastReply;
        Clock::time_point lastUsed;
    };
    struct Source {
        int attempts = 0;
        int throttles = 0;
        Clock::time_point until{};
        Clock::time_point lastSeen{};
    };
    struct TicketContents {
        camera::wire::Bytes sessionId;
        protocol::SessionKeys keys;
        std::string loginId;
        Clock::time_point issued;
        uint32_t exchangeRequestId = 0;
    };
    std::optional<TicketContents> readTicket(const camera::wire::Bytes& ticket) const;

    int attemptsBeforeThrottle_;
    int throttleMs_;
    protocol::SymmetricKey ticketKey_;
    std::map<camera::wire::Bytes, Session> sessions_;
    std::map<uint32_t, Source> sources_;
};

} // namespace lumen::sim

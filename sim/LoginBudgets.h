#pragma once
// How many password guesses a camera answers, and whom each one is charged to. Every login exchange
// the camera answers is one guess until a session from it proves the password; then it is given back.
// - An exchange that shows a valid login token (one the camera gave a client that logged in before)
//   is charged to that token alone: a stranger, whatever address it sends from, cannot spend it, so it
//   cannot lock a known administrator out.
// - Any other exchange is charged to its source address (lockout_after in a row, then a pause that
//   doubles), to its login id whatever the source (AccountGuesses in any AccountWindow, then a pause
//   that doubles), and to the camera as a whole (at most exchangesPerSecond answered).
// Not thread-safe: the simulator serialises calls.

#include "protocol/Wire.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace lumen::sim {

using Clock = std::chrono::steady_clock;

inline constexpr int AccountGuesses = 10;
inline constexpr auto AccountWindow = std::chrono::minutes(10);

class LoginBudgets {
public:
    struct Limits {
        int sourceAttempts = 5; // 0: sources are never throttled
        int sourceThrottleMs = 60000;
        int exchangesPerSecond = 20;
    };
    explicit LoginBudgets(Limits limits);

    // Who pays for an exchange. `account`: the login id is the camera's administrator (its budget is
    // never evicted); an unknown id gets a budget of its own all the same, so that budgets do not tell
    // which ids exist.
    struct Payer {
        uint32_t source = 0;
        std::string loginId;
        bool account = false;
        std::optional<protocol::wire::Bytes> token; // the token's id, when the exchange showed a valid one
    };

    // The seconds to wait when this exchange may not be answered now.
    std::optional<uint32_t> refusal(const Payer& payer, const protocol::wire::Bytes& sid,
                                    Clock::time_point now);
    // The exchange was answered: a guess, until its session proves the password. The same exchange
    // again (a retransmission, or a replay of it) is not charged twice.
    void charge(const Payer& payer, const protocol::wire::Bytes& sid, Clock::time_point now);
    // A session from this exchange proved the password: the guess is given back and the pauses start
    // afresh.
    void refund(const Payer& payer, const protocol::wire::Bytes& sid, Clock::time_point now);

private:
    // Guesses in a sliding window, then pauses that double.
    struct Window {
        std::deque<std::pair<protocol::wire::Bytes, Clock::time_point>> guesses;
        std::deque<protocol::wire::Bytes> settled; // exchanges that proved the password: never charged
        int pauses = 0;
        Clock::time_point pausedUntil{};
        Clock::time_point lastUsed{};
        std::optional<uint32_t> refusal(Clock::time_point now);
        bool seen(const protocol::wire::Bytes& sid) const;
        void charge(const protocol::wire::Bytes& sid, Clock::time_point now);
        void refund(const protocol::wire::Bytes& sid);
    };
    // In a row from one address, then pauses that double.
    struct Source {
        int attempts = 0;
        int throttles = 0;
        Clock::time_point until{};
        Clock::time_point lastSeen{};
    };
    Window* windowFor(const Payer& payer, Clock::time_point now);
    bool repeated(const Payer& payer, const protocol::wire::Bytes& sid, Clock::time_point now);

    Limits limits_;
    Window account_;
    std::map<std::string, Window> unknownIds_;
    std::map<protocol::wire::Bytes, Window> tokens_;
    std::map<uint32_t, Source> sources_;
    Clock::time_point secondStart_{};
    int answeredThisSecond_ = 0;
};

} // namespace lumen::sim

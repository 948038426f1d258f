#include "LoginBudgets.h"

#include <algorithm>

namespace lumen::sim {

namespace wire = protocol::wire;

namespace {

constexpr std::size_t SourcesKept = 1024;
constexpr std::size_t UnknownIdsKept = 256;
constexpr std::size_t TokensKept = 64;
constexpr std::size_t SettledKept = 32;
constexpr int MaxPauseDoublings = 4;
constexpr auto AccountPause = std::chrono::minutes(1);

uint32_t secondsUntil(Clock::time_point until, Clock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(until - now).count();
    return static_cast<uint32_t>(std::max<long long>(1, left));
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

std::optional<uint32_t> LoginBudgets::Window::refusal(Clock::time_point now) {
    while (!guesses.empty() && now - guesses.front().second >= AccountWindow)
        guesses.pop_front();
    Clock::time_point until = pausedUntil;
    if (guesses.size() >= static_cast<std::size_t>(AccountGuesses))
        until = std::max(until, guesses.front().second + AccountWindow);
    if (now >= until)
        return std::nullopt;
    return secondsUntil(until, now);
}

bool LoginBudgets::Window::seen(const wire::Bytes& sid) const {
    return std::any_of(guesses.begin(), guesses.end(), [&](const auto& g) { return g.first == sid; }) ||
           std::find(settled.begin(), settled.end(), sid) != settled.end();
}

void LoginBudgets::Window::charge(const wire::Bytes& sid, Clock::time_point now) {
    lastUsed = now;
    if (seen(sid))
        return;
    guesses.emplace_back(sid, now);
    if (guesses.size() < static_cast<std::size_t>(AccountGuesses))
        return;
    // The budget is spent: every further exchange waits, each time twice as long as the last.
    pausedUntil = now + AccountPause * (1 << std::min(pauses++, MaxPauseDoublings));
}

void LoginBudgets::Window::refund(const wire::Bytes& sid) {
    std::erase_if(guesses, [&](const auto& g) { return g.first == sid; });
    settled.push_back(sid);
    if (settled.size() > SettledKept)
        settled.pop_front();
    pauses = 0;
    pausedUntil = {};
}

LoginBudgets::LoginBudgets(Limits limits) : limits_(limits) {}

LoginBudgets::Window* LoginBudgets::windowFor(const Payer& payer, Clock::time_point now) {
    if (payer.token) {
        Window& window = tokens_[*payer.token];
        window.lastUsed = now;
        // The newest is never the one evicted.
        evictOldest(tokens_, TokensKept, [](const Window& w) { return w.lastUsed; });
        return &window;
    }
    if (payer.account)
        return &account_;
    Window& window = unknownIds_[payer.loginId];
    window.lastUsed = now;
    evictOldest(unknownIds_, UnknownIdsKept, [](const Window& w) { return w.lastUsed; });
    return &window;
}

bool LoginBudgets::repeated(const Payer& payer, const wire::Bytes& sid, Clock::time_point now) {
    return windowFor(payer, now)->seen(sid);
}

std::optional<uint32_t> LoginBudgets::refusal(const Payer& payer, const wire::Bytes& sid,
                                              Clock::time_point now) {
    // A token's own new exchange is answered whatever strangers do; anything else (a token's exchange
    // seen before, which only a replay repeats) shares the camera's rate.
    const bool ownExchange = payer.token && !repeated(payer, sid, now);
    if (!ownExchange) {
        if (now - secondStart_ >= std::chrono::seconds(1)) {
            secondStart_ = now;
            answeredThisSecond_ = 0;
        }
        if (limits_.exchangesPerSecond > 0 && answeredThisSecond_ >= limits_.exchangesPerSecond)
            return 1;
    }
    if (!payer.token) {
        const auto it = sources_.find(payer.source);
        if (it != sources_.end() && now < it->second.until)
            return secondsUntil(it->second.until, now);
    }
    return windowFor(payer, now)->refusal(now);
}

void LoginBudgets::charge(const Payer& payer, const wire::Bytes& sid, Clock::time_point now) {
    const bool again = repeated(payer, sid, now);
    if (!payer.token || again)
        ++answeredThisSecond_;
    windowFor(payer, now)->charge(sid, now);
    // A retransmission of an exchange already charged is no further guess from its source either.
    if (again || payer.token || limits_.sourceAttempts <= 0)
        return;
    Source& s = sources_[payer.source];
    s.lastSeen = now;
    if (++s.attempts < limits_.sourceAttempts)
        return;
    // Each throttle of the same source lasts twice as long as the one before, up to a limit; a
    // successful login from the source starts it afresh.
    s.attempts = 0;
    const int doublings = std::min(s.throttles++, MaxPauseDoublings);
    s.until = now + std::chrono::milliseconds(static_cast<long long>(limits_.sourceThrottleMs) << doublings);
    evictOldest(sources_, SourcesKept, [](const Source& x) { return x.lastSeen; });
}

void LoginBudgets::refund(const Payer& payer, const wire::Bytes& sid, Clock::time_point now) {
    sources_.erase(payer.source);
    windowFor(payer, now)->refund(sid);
}

} // namespace lumen::sim

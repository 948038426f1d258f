#include "camera/SearchRounds.h"

#include <bit>
#include <cmath>
#include <limits>

namespace lumen::camera {

int SearchRounds::probed() {
    const int round = rounds_;
    if (rounds_ < MaxRounds)
        ++rounds_;
    return round;
}

void SearchRounds::heard(const protocol::wire::Mac& camera, int round) {
    if (round >= 0 && round < MaxRounds)
        answered_[camera] |= uint32_t{1} << round;
}

double SearchRounds::unheardExpected() const {
    // The probes no camera answered were lost on the way out (or every answer was): a miss for every
    // camera, also before it was first heard.
    uint32_t answeredByAny = 0;
    for (const auto& [camera, rounds] : answered_)
        answeredByAny |= rounds;
    // The probes a listed camera missed after the first it answered (that one says nothing of loss:
    // it is why the camera is listed), and those nobody answered before it, pooled over every camera,
    // against the probes it could have answered.
    int missed = 0, chances = 0;
    for (const auto& [camera, rounds] : answered_) {
        const int first = std::countr_zero(rounds);
        const int lostBefore = first - std::popcount(answeredByAny & ((uint32_t{1} << first) - 1));
        const int later = rounds_ - 1 - first;
        chances += later + lostBefore;
        missed += later - (std::popcount(rounds) - 1) + lostBefore;
    }
    if (chances == 0)
        return answered_.empty() ? 0 : std::numeric_limits<double>::infinity(); // nothing measured yet
    if (missed == 0)
        return 0;
    if (missed == chances)
        return std::numeric_limits<double>::infinity();
    // A camera misses a probe with that share's chance, and every probe so far with its power.
    const double missedAll = std::pow(double(missed) / chances, rounds_);
    return double(answered_.size()) * missedAll / (1 - missedAll);
}

} // namespace lumen::camera

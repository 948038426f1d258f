#pragma once
// Which probe of a search each camera answered, and from that how many cameras the search has
// probably not heard yet. On a network that loses datagrams a camera misses some probes: the share of
// the later probes that cameras already listed missed is the chance that any camera misses one, so a
// camera is still unheard with about that chance to the power of the probes sent.
// The search probes again until that leaves less than a small fraction of a camera unheard.

#include "protocol/Wire.h"

#include <cstdint>
#include <map>

namespace lumen::camera {

class SearchRounds {
public:
    // Rounds beyond this are not told apart (a search of many seconds is cut short well before).
    static constexpr int MaxRounds = 32;
    // A search may end when fewer cameras than this are expected unheard.
    static constexpr double UnheardAccepted = 0.001;

    // A probe went out; returns its round number.
    int probed();
    int rounds() const { return rounds_; }
    // A camera answered the probe of this round.
    void heard(const protocol::wire::Mac& camera, int round);
    int camerasHeard() const { return static_cast<int>(answered_.size()); }

    // How many cameras are expected to have missed every probe so far: 0 when nothing has been lost
    // (or nothing was heard), infinite when the cameras listed missed every probe after their first.
    double unheardExpected() const;

private:
    int rounds_ = 0;
    std::map<protocol::wire::Mac, uint32_t> answered_; // a bit per round answered
};

} // namespace lumen::camera

#pragma once
// How `lumenstride list --watch` prints a change of the list: lines of text, or one JSON object
// (JSON Lines) for scripts. The formats are in docs/usage.md; scripts depend on them:
//   added MAC IP MODEL            {"event":"added","mac":…,"ip":…,"mask":…,"gateway":…,"model":…}
//   changed MAC FIELD OLD -> NEW  {"event":"changed","mac":…,"changes":{"ip":["OLD","NEW"],…}}
//   gone MAC IP                   {"event":"gone","mac":…,"ip":…}
//   clash IP MAC MAC…             {"event":"clash","ip":…,"macs":[…]}
// Text gives a change of several fields one line per field, and an empty value as "".

#include "tasks/LiveList.h"

#include <string>
#include <vector>

namespace lumen::cli {

// The lines of one change, without their line breaks.
std::vector<std::string> changeLines(const tasks::ListChange& change, bool json);

} // namespace lumen::cli

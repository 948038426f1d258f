#pragma once
// The requests of camsim's control socket: one JSON object in, one JSON object out, as
// docs/simulator.md describes them. A request that cannot be answered gets {"error": "..."}; this
// never throws. Thread-safe, as the Simulator is.

#include "Simulator.h"

#include <nlohmann/json.hpp>
#include <string>

namespace lumen::sim {

nlohmann::json answerControlRequest(Simulator& simulator, const std::string& line);

} // namespace lumen::sim

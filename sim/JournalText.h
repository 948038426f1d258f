#pragma once
// How a configuration request reads in the journal: "GetItem 30", "SetItem 24 10.0.0.5",
// "CheckLogin admin", "ChangeAccount admin", "SetNetwork IP MASK GATEWAY", "Restart".

#include "protocol/Wire.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace lumen::sim {

struct JournalEntry;

QString journalOp(const protocol::wire::Message& request);
// One journal line of `camsim --journal` (no secrets: the journal names items and IDs only).
nlohmann::json journalJson(const JournalEntry& entry);

} // namespace lumen::sim

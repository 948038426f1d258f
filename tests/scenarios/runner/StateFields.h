#pragma once
// The wizard state's members by name, as the scenarios check them: texts as JSON strings, numbers and
// flags as integers, CamLoginInfo as the array of the listed rows' entries (or "CamLoginInfo(r)" for
// one entry).

#include "app/WizardState.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumen::scenarios {

// The member's value, or nothing when the state has no member of that name.
std::optional<nlohmann::json> stateField(const app::WizardState& state, const QString& name);

} // namespace lumen::scenarios

#pragma once
// The administrator ID of the last accepted login, remembered between runs: the login boxes of the
// next run start with it. Within a run a new wizard starts with empty boxes, as before. Only the ID
// is remembered; a password never is.

#include "app/WizardState.h"
#include "forms/Services.h"
#include "forms/TextBox.h"

namespace lumen::app {

// At program start: the ID the previous run remembered, into state.PreviousAdminID.
void recallAdminID(const forms::Services& services, WizardState& state);
// Puts state.PreviousAdminID into an empty ID box.
void fillPreviousAdminID(const WizardState& state, forms::TextBox& idBox);
// The ID of the last login a camera accepted, in this run or an earlier one ("" for none): the batch
// window starts with it.
QString lastAcceptedAdminID(const forms::Services& services);
// Remembers, for the next run, the ID of a login the camera has just accepted.
void rememberAdminID(const forms::Services& services, const QString& id);

} // namespace lumen::app

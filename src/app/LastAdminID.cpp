/*
 * Reads and writes one settings key holding the last accepted administrator ID; each function does
 * nothing, or gives an empty string, when the services carry no settings store.
 */
#include "app/LastAdminID.h"

namespace lumen::app {

namespace {
const QString kLastAdminIDKey = QStringLiteral("login/lastAdminId");
} // namespace

void recallAdminID(const forms::Services& services, WizardState& state) {
    if (services.settings)
        state.PreviousAdminID = services.settings->value(kLastAdminIDKey).toString();
}

void fillPreviousAdminID(const WizardState& state, forms::TextBox& idBox) {
    // A text already in the box is kept; only an empty box gets the remembered ID.
    if (idBox.text().isEmpty())
        idBox.setText(state.PreviousAdminID);
}

QString lastAcceptedAdminID(const forms::Services& services) {
    return services.settings ? services.settings->value(kLastAdminIDKey).toString() : QString();
}

void rememberAdminID(const forms::Services& services, const QString& id) {
    if (services.settings)
        services.settings->setValue(kLastAdminIDKey, id);
}

} // namespace lumen::app

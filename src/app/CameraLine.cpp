/*
 * Builds the camera line from the wizard state's selected MAC and IP address, and writes it into
 * the window's label found by the shared object name.
 */
#include "app/CameraLine.h"

#include "app/FormatMAC.h"
#include "app/Text.h"
#include "forms/PageLook.h"

#include <QCoreApplication>
#include <QLabel>

namespace lumen::app {

QString cameraLineText(const WizardState& state) {
    // With no MAC selected yet, the text is empty and the line stays blank.
    if (state.SelCamMAC.isEmpty())
        return QString();
    return QCoreApplication::translate("CameraLine", "Camera %1 at %2")
        .arg(FormatMAC(state.SelCamMAC), TrimSpaces(state.SelCamIP));
}

void showSelectedCamera(forms::Form& window, const WizardState& state) {
    if (auto* line = window.findChild<QLabel*>(QString::fromLatin1(forms::look::CameraLineName)))
        line->setText(cameraLineText(state));
}

} // namespace lumen::app

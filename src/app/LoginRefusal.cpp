/*
 * Maps the refusal recorded by the camera's last login check to a user message; only the
 * wrong-account and no-reason cases fall back to the caller's own text.
 */
#include "app/LoginRefusal.h"

#include "camera/FailureText.h"

#include <QCoreApplication>

namespace lumen::app {

namespace {

// The camera layer's texts end a sentence ("…: the camera …"); on their own they start one.
QString sentence(QString text) {
    // Capitalises the first character so that a clause from the camera layer stands as a sentence;
    // an empty text is returned unchanged.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString loginRefusalText(const camera::CameraAccess& camera, const QString& wrongAccount) {
    using Refusal = camera::CameraAccess::LoginRefusal;
    switch (camera.LastLoginRefusal()) {
    case Refusal::NoAnswer:
        return QCoreApplication::translate("LoginRefusal", "The camera did not answer. Check that it is "
                                                           "switched on and connected, then try again.");
    case Refusal::LockedOut:
        return QCoreApplication::translate("LoginRefusal", "The camera refuses logins for %1 seconds after "
                                                           "repeated wrong passwords. Try again later.")
            .arg(camera.LoginLockSeconds());
    case Refusal::WeakCamera:
        return sentence(camera::weakLoginCostText());
    case Refusal::CostlyCamera:
        return sentence(camera::costlyLoginText());
    case Refusal::None:
    case Refusal::WrongAccount:
        break;
    }
    return wrongAccount;
}

} // namespace lumen::app

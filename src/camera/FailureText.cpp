/*
 * Builds the sentences a user reads when a camera operation fails. describeFailure picks one
 * clause per Failure kind and wraps it as "<what> failed: <why>". Refused failures are narrowed by
 * the camera's error code through refusal(). The two login-cost clauses are also exported on their
 * own, with the bounds filled in from the auth constants.
 */
#include "camera/FailureText.h"

#include "camera/ProtocolNames.h"

namespace lumen::camera {

namespace {

// Turns the camera's error code into a clause; `seconds` is read only for LockedOut.
QString refusal(wire::ErrorCode code, uint32_t seconds) {
    switch (code) {
    case wire::ErrorCode::AuthFailed:
        return QStringLiteral("the camera refused the administrator ID or password. Log in again with the "
                              "camera's current administrator ID and password.");
    case wire::ErrorCode::LockedOut:
        // A zero means the camera named no wait time, so the open-ended text below is used
        // instead.
        if (seconds > 0)
            return QStringLiteral("the camera refuses logins for %1 seconds after repeated "
                                  "wrong passwords. Wait, then try again with the correct password.")
                .arg(seconds);
        return QStringLiteral("the camera refuses logins for a while after too many wrong passwords. Wait a "
                              "few minutes, then try again with the correct password.");
    case wire::ErrorCode::UnknownItem:
        return QStringLiteral("the camera does not have this setting. Check that the camera belongs to the "
                              "supported series.");
    case wire::ErrorCode::BadValue:
        return QStringLiteral("the camera did not accept the value. Correct the value and try again.");
    case wire::ErrorCode::SessionUnknown:
    case wire::ErrorCode::StaleNonce:
        return QStringLiteral("the camera did not accept the login exchange. Try again.");
    case wire::ErrorCode::FirmwareRefused:
        return QStringLiteral("the camera refused the firmware request. Check the image and the camera's "
                              "state, then try again.");
    // These codes, and any value outside the listed enumerators, share the generic text below.
    case wire::ErrorCode::BadRequest:
    case wire::ErrorCode::Unsupported:
    case wire::ErrorCode::LoginRequired:
    case wire::ErrorCode::UnsupportedVersion:
        break;
    }
    // The code is shown as its raw number so the user can report it, e.g. "(error 7)" for a code
    // whose value is 7.
    return QStringLiteral("the camera did not understand the request (error %1). Its firmware may not "
                          "work with this program; update the camera's firmware.")
        .arg(static_cast<int>(code));
}

} // namespace

// Memory in the KDF parameters is in bytes and is shown in whole MiB (integer division), e.g.
// 67108864 bytes reads as 64 MiB.
QString weakLoginCostText() {
    return QStringLiteral(
               "the camera protects its password with a key-stretching cost below what this program "
               "accepts (Argon2id, %1 passes over %2 MiB), so anyone who reads its memory could "
               "guess the password quickly. No login was tried. Update the camera's firmware.")
        .arg(auth::FloorKdf.ops)
        .arg(auth::FloorKdf.mem / (1024 * 1024));
}

// Uses the same byte-to-MiB conversion as the floor text, applied to the ceiling the program will
// spend.
QString costlyLoginText() {
    return QStringLiteral(
               "the camera asks for a key-stretching cost above what this program spends (at most "
               "%1 passes over %2 MiB), which could stall this computer. No login was tried. Check "
               "that this is a camera of the supported series.")
        .arg(auth::MaxKdfOps)
        .arg(auth::MaxKdfMem / (1024 * 1024));
}

// `detail` means different things per failure: seconds for a lockout, the camera's protocol
// version for OtherVersion; other kinds ignore it.
QString describeFailure(const QString& what, Failure failure, const QString& camera, wire::ErrorCode code,
                        uint32_t detail) {
    QString why;
    switch (failure) {
    case Failure::NoAnswer:
        why = QStringLiteral("the camera at %1 did not answer. Check that it is switched on and connected to "
                             "the network, then try again.")
                  .arg(camera);
        break;
    case Failure::Refused:
        // The detail is passed through so a LockedOut refusal can state the camera's wait time.
        why = refusal(code, detail);
        break;
    case Failure::LoginInfoChanged:
        why = QStringLiteral("the camera's administrator account has changed since the last search. Search "
                             "for cameras again, then repeat this step.");
        break;
    case Failure::BadAddress:
        why = QStringLiteral("\"%1\" is not a valid camera IP address. Correct the address and try again.")
                  .arg(camera);
        break;
    case Failure::NoMac:
        why = QStringLiteral("no camera was chosen by its MAC address. Select the camera in the list and try "
                             "again.");
        break;
    case Failure::WeakLoginCost:
        why = weakLoginCostText();
        break;
    case Failure::CostlyLogin:
        why = costlyLoginText();
        break;
    case Failure::TooLong:
        why = QStringLiteral("the value is too long for the camera. Shorten it and try again.");
        break;
    case Failure::Unconfirmed:
        why = QStringLiteral("the camera at %1 stopped answering, and it is not known whether it took this "
                             "change. Search for cameras to see where it is and what it has, then repeat the "
                             "step if needed.")
                  .arg(camera);
        break;
    case Failure::OtherVersion:
        // Comparing the camera's version with wire::Version tells which side must be updated, e.g.
        // a camera at 3 against a program at 2 asks the user to update this program.
        why =
            detail > wire::Version
                ? QStringLiteral("the camera uses a newer protocol (version %1) than this program (version "
                                 "%2). Update this program.")
                      .arg(detail)
                      .arg(wire::Version)
                : QStringLiteral("the camera uses an older protocol (version %1) than this program (version "
                                 "%2). The camera needs a newer firmware.")
                      .arg(detail)
                      .arg(wire::Version);
        break;
    }
    // Each clause starts in lower case so it reads on from the colon, e.g. "Writing setting 24
    // failed: the value is too long for the camera...".
    return QStringLiteral("%1 failed: %2").arg(what, why);
}

} // namespace lumen::camera

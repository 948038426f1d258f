#pragma once
// The texts a user reads when a camera operation fails: what happened and what to do about it.

#include "camera/ProtocolNames.h"

#include <QString>

namespace lumen::camera {

enum class Failure {
    NoAnswer,
    Refused,          // the camera answered with an error code
    LoginInfoChanged, // the account changed since the search that reported the login info
    BadAddress,       // RemoteIP is not an IPv4 address
    NoMac,            // the operation needs RemoteMAC and none is set
    WeakLoginCost,    // the camera's key-stretching cost is below the floor: no login is tried
    CostlyLogin,      // the camera asks for a key-stretching cost above what the program spends
    TooLong,          // the request does not fit in one datagram
    Unconfirmed,      // a change went unanswered and the camera could not be asked whether it applied it
    OtherVersion,     // the camera speaks another protocol version (the error's SupportedVersion)
};

// Why no login was tried with a camera whose key-stretching cost is out of bounds (a sentence's end).
QString weakLoginCostText();
QString costlyLoginText();

// `what` names the operation ("Writing setting 24"), `camera` the address it went to.
// `detail`: with Refused/LockedOut the seconds the camera names, with OtherVersion the camera's version.
QString describeFailure(const QString& what, Failure failure, const QString& camera,
                        wire::ErrorCode code = wire::ErrorCode::BadRequest, uint32_t detail = 0);

} // namespace lumen::camera

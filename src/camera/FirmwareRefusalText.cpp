/*
 * Maps the camera's refusal of a firmware image to a translated clause for the user. Each clause
 * starts in lower case so it can follow a lead-in. Where the user can act, the clause says how.
 */
#include "camera/FirmwareAccess.h"
#include "camera/Text.h"

namespace lumen::camera {

QString refusalText(wire::FirmwareRefusal refusal) {
    using R = wire::FirmwareRefusal;
    switch (refusal) {
    case R::Malformed:
        return tr("the camera could not read the image's manifest; get the image again from the maker");
    case R::WrongModel:
        return tr("the image is not for this camera's model");
    case R::Unsigned:
        return tr("the image is not signed");
    case R::UnknownSigner:
        return tr("the camera does not trust the key that signed the image");
    case R::BadSignature:
        return tr("the image's signature does not hold; get the image again from the maker");
    case R::Rollback:
        return tr("the camera does not go back to firmware this old (its anti-rollback number is higher)");
    case R::NoSpace:
        return tr("the image does not fit the camera's firmware slot");
    case R::Busy:
        return tr("the camera is busy with another update; try again in a few minutes");
    case R::NothingToConfirm:
        return tr("the camera had no new image on trial to confirm");
    case R::Unavailable:
        return tr("the camera takes no firmware transfers on this path");
    }
    // Reached for any refusal value outside the listed ones; the raw number is shown so it can
    // still be reported.
    return tr("the camera refused the image (reason %1)").arg(int(refusal));
}

} // namespace lumen::camera

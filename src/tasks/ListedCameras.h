#pragma once
// The cameras of a search as the program lists them: only the models the wizard sets up, in the
// order the search found them, each with what the batch and the saved list need. Blocks nothing
// (reads the access instance's last search); the thread that owns the instance.

#include "camera/CameraAccess.h"

#include <QString>
#include <vector>

namespace lumen::tasks {

// The address every camera has when it leaves the factory: a camera still at it has not been
// assigned one of its own.
inline const QString FactoryAddress = QStringLiteral("192.168.0.20");

// A device the wizard lists: its flags mark it as one of the series (tenth character "1"), and it is
// not a model the wizard cannot set up.
bool isListable(const QString& flags, const QString& model);

struct ListedCamera {
    QString mac; // "0.5.93.1.2.3"
    QString ip, mask, gateway, model, caption;
    QString loginInfo; // for UseLoginInfo; the zero text when the camera gives none
    QString interfaceName;
    // Found only by a search of address ranges (perhaps behind a router): reached at its address.
    bool foundByRange = false;
    bool assigned() const { return ip != FactoryAddress; }
};

// The listable devices of `discovery`'s last search; leaves its DeviceIndex anywhere.
std::vector<ListedCamera> listedCameras(camera::CameraAccess& discovery);

} // namespace lumen::tasks

/*
 * Turns the devices of a search into FoundDevice records, optionally kept to the models the wizard
 * lists, by stepping DeviceIndex over the list and reading each device's getters.
 */
#include "tasks/CameraList.h"

#include "camera/Addresses.h"

namespace lumen::tasks {

namespace {

// The login info a device gets when its flags offer none.
const QString NoLoginInfo = QStringLiteral("00.00.00.00.00.00.00.00.00.00");

camera::FoundDevice currentDevice(camera::CameraAccess& discovery) {
    camera::FoundDevice d;
    // A MAC that does not parse leaves a default-constructed Mac.
    d.mac = camera::parseMac(discovery.DeviceMAC()).value_or(camera::wire::Mac{});
    d.ip = discovery.DeviceIP();
    d.mask = discovery.DeviceSubnetMask();
    d.gateway = discovery.DeviceGateway();
    d.model = discovery.DeviceModel();
    d.caption = discovery.DeviceCaption();
    d.flags = discovery.DeviceFlags();
    d.loginParam = discovery.DeviceLoginParam();
    // mid(5, 3) covers the sixth to eighth characters; shorter flags never equal "111", so such a
    // device gets NoLoginInfo.
    d.loginInfo = d.flags.mid(5, 3) == QLatin1String("111") ? discovery.LoginInfo(d.loginParam) : NoLoginInfo;
    d.interfaceName = discovery.DeviceInterface();
    d.foundByRange = discovery.DeviceFoundByRange();
    return d;
}

} // namespace

bool isListable(const QString& flags, const QString& model) {
    // The size check keeps flags[9] within the string.
    return flags.size() >= 10 && flags[9] == QLatin1Char('1') && !model.contains(QLatin1String("Q271"));
}

bool isAssigned(const camera::FoundDevice& device) {
    // An exact text comparison, not a numeric one.
    return device.ip != FactoryAddress;
}

std::vector<camera::FoundDevice> listedCameras(camera::CameraAccess& discovery, Listing which) {
    std::vector<camera::FoundDevice> cameras;
    const int32_t found = discovery.DeviceCount();
    for (int32_t j = 0; j < found; ++j) {
        discovery.DeviceIndex(j);
        if (which == Listing::WizardModels && !isListable(discovery.DeviceFlags(), discovery.DeviceModel()))
            continue;
        cameras.push_back(currentDevice(discovery));
    }
    return cameras;
}

} // namespace lumen::tasks

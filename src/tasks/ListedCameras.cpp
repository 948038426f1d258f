/*
 * Turns the access instance's last search into listed cameras. Each device index is selected in
 * turn, and its flags and model decide whether it is kept. Every Device read then happens while
 * that index is current, so the selection must come before the reads.
 */
#include "tasks/ListedCameras.h"

namespace lumen::tasks {

namespace {
const QString NoLoginInfo = QStringLiteral("00.00.00.00.00.00.00.00.00.00");
} // namespace

// The length is tested first, so flags[9] is never read past the end: flags shorter than ten
// characters mean the device is not listable.
bool isListable(const QString& flags, const QString& model) {
    return flags.size() >= 10 && flags[9] == QLatin1Char('1') && !model.contains(QLatin1String("Q271"));
}

std::vector<ListedCamera> listedCameras(camera::CameraAccess& discovery) {
    std::vector<ListedCamera> cameras;
    const int32_t found = discovery.DeviceCount();
    for (int32_t j = 0; j < found; ++j) {
        // Selects the device that every following Device call and LoginInfo call reads. After the
        // loop the index stays at the last device.
        discovery.DeviceIndex(j);
        const QString flags = discovery.DeviceFlags();
        if (!isListable(flags, discovery.DeviceModel()))
            continue;
        // Flags 6 to 8 all set: the camera gives login info (FrmMain::Search keeps it the same way).
        const QString loginInfo = flags.mid(5, 3) == QLatin1String("111")
                                      ? discovery.LoginInfo(discovery.DeviceLoginParam())
                                      : NoLoginInfo;
        // Fields in ListedCamera's declaration order: mac, ip, mask, gateway, model, caption,
        // loginInfo, interfaceName, foundByRange.
        cameras.push_back({discovery.DeviceMAC(), discovery.DeviceIP(), discovery.DeviceSubnetMask(),
                           discovery.DeviceGateway(), discovery.DeviceModel(), discovery.DeviceCaption(),
                           loginInfo, discovery.DeviceInterface(), discovery.DeviceFoundByRange()});
    }
    return cameras;
}

} // namespace lumen::tasks

#include "camera/CameraAccess.h"

#include <stdexcept>

namespace lumen::camera {

// Only the network client finds devices by range and exchanges its list; an instance without them
// (a test's fake) is never asked to, and says so if it is.
void CameraAccess::SearchRanges(const std::vector<AddressRange>&, const RangeProgressFn&) {
    throw std::logic_error("this camera access cannot search address ranges");
}

std::vector<FoundDevice> CameraAccess::Devices() const {
    throw std::logic_error("this camera access cannot give its device list");
}

void CameraAccess::AddDevices(const std::vector<FoundDevice>&) {
    throw std::logic_error("this camera access cannot take devices");
}

// Only the network client speaks the firmware update; a fake that does not is never asked to.
FirmwareOfferReply CameraAccess::OfferFirmware(const QByteArray&) {
    throw std::logic_error("this camera access cannot update firmware");
}

FirmwareStatusReply CameraAccess::FirmwareStatus() {
    throw std::logic_error("this camera access cannot update firmware");
}

bool CameraAccess::ConfirmFirmware() {
    throw std::logic_error("this camera access cannot update firmware");
}

TransferEnd CameraAccess::SendFirmware(const FirmwareTicket&, const QString&, std::uint64_t, std::uint64_t,
                                       const TransferProgressFn&) {
    throw std::logic_error("this camera access cannot update firmware");
}

} // namespace lumen::camera

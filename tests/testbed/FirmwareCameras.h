#pragma once
// Cameras that take firmware updates on a LAN test bed, for the LAN tests and benchmarks: their
// scenario trusting a key pair made when the run starts (no private key is kept anywhere), a signed
// image file of that key, and camsim's view of a camera's firmware through the bed's control socket.
// Any thread; the control socket is a file, so it is reached from any network namespace.

#include "firmware/Keys.h"
#include "tasks/FirmwareUpdate.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumen::testbed {

// The model every camera of firmwareCameras is, and the image is made for.
inline const QString FirmwareModel = QStringLiteral("KRV-612");

// `count` cameras at firstHost, firstHost + 1, ... of 10.77.0.0/24 (segment 0, the workstation's
// own subnet), MACs 00:05:5D:00:0F:NN from NN = 01, running `version`; `firmware` adds or overrides
// fields of each camera's firmware object (boot_ms, confirm_ms...).
nlohmann::json firmwareCameras(const firmware::PublicKey& trusted, int count, int firstHost,
                               const std::string& version, const nlohmann::json& firmware = {});
// The MAC of camera `index` of firmwareCameras ("00:05:5D:00:0F:01" for 0), and its address.
std::string firmwareCameraMac(int index);
QString firmwareCameraIp(int index, int firstHost);
// The same cameras as an update takes them.
std::vector<tasks::UpdateCamera> firmwareCameraList(int count, int firstHost);

// Writes an image of `payloadBytes` bytes for FirmwareModel to `path`, signed with `key`; throws
// std::runtime_error saying why it could not.
void writeFirmwareImage(const firmware::SecretKey& key, const QString& version, std::uint64_t antiRollback,
                        std::size_t payloadBytes, const QString& path);

// camsim's `firmware` object for the camera (running, state, last_outcome, silent...), or null when
// the control socket did not answer.
nlohmann::json firmwareOf(const QString& controlPath, const std::string& mac);

} // namespace lumen::testbed

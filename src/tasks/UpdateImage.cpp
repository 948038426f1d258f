/*
 * Prepares a firmware image for updating. It inspects the image against trusted keys, wraps an
 * intact one as an `UpdateImage`, and refuses it if its signed header and signature exceed what a
 * camera accepts. It also converts a found device into an update target. `skipReason` decides per
 * camera whether the image applies, using the model list and the running version.
 */
#include "camera/Addresses.h"
#include "firmware/Inspection.h"
#include "firmware/Version.h"
#include "tasks/FirmwareUpdate.h"
#include "tasks/Text.h"

namespace lumen::tasks {

// The head is the signed header bytes followed directly by the signature; this whole block is what
// the size limit below measures.
QByteArray UpdateImage::head() const {
    QByteArray bytes = header.signedBytes;
    bytes.append(reinterpret_cast<const char*>(header.signature.data()),
                 static_cast<qsizetype>(header.signature.size()));
    return bytes;
}

PreparedImage prepareImage(const QString& path, const firmware::TrustedKeys& keys) {
    const firmware::Inspection inspection = firmware::inspectImage(path, keys);
    if (inspection.verdict != firmware::Verdict::Intact)
        return {std::nullopt, inspection.problem};
    UpdateImage image{path, *inspection.header};
    // The size includes the signature. A manifest that names many models can push it over the
    // camera's limit.
    if (image.head().size() > qsizetype(camera::MaxFirmwareHeadSize))
        return {std::nullopt,
                tr("The image's manifest is too long to offer to a camera (%1 bytes with its signature, at "
                   "most %2): it names too many models. Ask the maker for an image for fewer models.")
                    .arg(image.head().size())
                    .arg(camera::MaxFirmwareHeadSize)};
    return {std::move(image), {}};
}

UpdateCamera updateCameraOf(const camera::FoundDevice& device) {
    return {camera::decimalMac(device.mac), device.ip, device.model, device.loginInfo, device.foundByRange};
}

// An empty result means "install". Otherwise the reason is a fragment shown after the camera's
// name.
QString skipReason(const UpdateImage& image, const QString& model, const QString& running,
                   const UpdateSettings& settings) {
    const QStringList& models = image.header.manifest.models;
    if (!models.contains(model))
        return tr("the image is for %1, not for %2").arg(models.join(QStringLiteral(", ")), model);
    // With an unknown running version, only the model is checked and the image is offered.
    if (running.isEmpty())
        return {};
    // A positive order means the running version is newer and zero means the same. For example,
    // running 2.1 with image 2.0 and no downgrade allowed gives the downgrade sentence.
    const auto order = firmware::compareVersions(running, image.version());
    if (settings.onlyOlder && order >= 0)
        return tr("already runs %1").arg(running);
    if (!settings.allowDowngrade && order > 0)
        return tr("runs %1, newer than the image's %2; allow a downgrade to install it")
            .arg(running, image.version());
    return {};
}

} // namespace lumen::tasks

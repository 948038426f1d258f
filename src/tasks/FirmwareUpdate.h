#pragma once
// Bringing many cameras to one signed firmware image: each camera is asked what it runs, offered the
// image, sent what it lacks over TCP (resumed after a drop), followed while it verifies, installs and
// restarts, logged in again, and confirmed only once it runs the image's version. A camera counts as
// updated only when it was read back running the new version after the confirmation.
//
//   const auto image = prepareImage(path, trustedKeys);     // refuses unsigned, damaged, unknown signers
//   if (!image.problem.isEmpty()) refuse(image.problem);
//   UpdateControl control;                                  // Cancel: control.cancel = true
//   const auto results = updateFirmware(factory, cameras, *image.image, settings, control, report);
//
// Threads: updateFirmware blocks the calling thread (a background runner's worker, or the command
// line's main thread) until every camera has a result; it updates up to `parallel` cameras at once
// on worker threads, each with a camera-access instance of its own from the factory. UpdateReport's
// functions are called on those threads, never two at once; to reach a window, post from them.

#include "camera/CameraAccess.h"
#include "camera/FoundDevice.h"
#include "firmware/ImageReader.h"
#include "firmware/TrustedKeys.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace lumen::tasks {

// A firmware file checked and ready to offer.
struct UpdateImage {
    QString path;
    firmware::ImageHeader header; // manifest, signature, and where the payload starts
    QByteArray head() const;      // what FirmwareOffer carries: the header, manifest and signature
    const QString& version() const { return header.manifest.version; }
};
struct PreparedImage {
    std::optional<UpdateImage> image;
    QString problem; // "" when image is set: otherwise one sentence, what is wrong and what to do
};
// Reads and checks the file whole (structure, signature by a trusted key, payload hash, and a head
// small enough to offer). Nothing is sent anywhere. Blocks while the payload is hashed.
PreparedImage prepareImage(const QString& path, const firmware::TrustedKeys& keys);

// One camera of the list.
struct UpdateCamera {
    QString mac; // as the camera-access component reports it: "0.5.93.1.2.3"
    QString ip;
    QString model;
    QString loginInfo; // from the search, handed to UseLoginInfo ("" for none)
    bool foundByRange = false;
};
UpdateCamera updateCameraOf(const camera::FoundDevice& device);

struct UpdateSettings {
    QString loginId, password;
    bool onlyOlder = false;      // skip cameras that run the image's version or a newer one
    bool allowDowngrade = false; // offer an image older than what a camera runs
    int parallel = 4;            // cameras updated at once, 1 to 16
    // How long a camera may take from the end of its transfer to running the new image in a session.
    std::chrono::milliseconds comeBackLimit{180000};
    // Between two FirmwareStatus reads while the camera verifies, installs and restarts.
    std::chrono::milliseconds pollInterval{500};
};

// How far one camera has come.
enum class UpdateStage { Waiting, Checking, Sending, Installing, Restarting, Confirming, Done };

struct UpdateProgress {
    UpdateStage stage = UpdateStage::Waiting;
    std::uint64_t bytesHeld = 0; // payload bytes the camera holds (Sending)
    std::uint64_t payloadSize = 0;
};

// How a camera's update ended; `UpdateResult::text` is the line the user reads.
enum class UpdateOutcome { Updated, Refused, RolledBack, DidNotComeBack, Skipped, Failed };

struct UpdateResult {
    QString mac, model, ip;
    QString oldVersion; // what it ran before ("" when it could not be read)
    QString newVersion; // what it runs now, as last read ("" when not read)
    UpdateOutcome outcome = UpdateOutcome::Failed;
    // "ok: 1.2.0 -> 1.3.0", "refused: <the camera's reason>", "rolled back: still 1.2.0",
    // "did not come back", "skipped: <why>", "failed: <what happened>".
    QString text;
    bool ok() const { return outcome == UpdateOutcome::Updated; }
};

struct UpdateReport {
    std::function<void(std::size_t camera, const UpdateProgress& progress)> progress;
    std::function<void(std::size_t camera, const UpdateResult& result)> finished;
};

struct UpdateControl {
    // No camera is started after this, and transfers under way stop at once (the camera keeps what it
    // wrote: the next run resumes there). A camera already installing is followed to its end.
    std::atomic<bool> cancel{false};
};

// Returns one result per camera, in their order. Never throws for a camera's failure.
std::vector<UpdateResult> updateFirmware(const camera::CameraAccessFactory& factory,
                                         const std::vector<UpdateCamera>& cameras, const UpdateImage& image,
                                         const UpdateSettings& settings, UpdateControl& control,
                                         const UpdateReport& report = {});

// Whether the image is meant for this camera before anything is sent: "" when it may be offered,
// else the reason it is skipped (another model; an older version without allowDowngrade; with
// onlyOlder, a camera that runs this version or a newer one). `running` is "" when not known.
QString skipReason(const UpdateImage& image, const QString& model, const QString& running,
                   const UpdateSettings& settings);

} // namespace lumen::tasks

#pragma once
// A simulated camera's firmware: two slots, the update's state machine (docs/protocol.md, "Firmware
// update") and the faults a test bed injects into it. Only the streaming SHA-256 of a transfer is
// kept, never its bytes, so that hundreds of cameras fit in memory. Not thread-safe; the simulator
// serialises every call.

#include "firmware/ImageFormat.h"
#include "protocol/Wire.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sodium.h>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace lumen::sim {

using Clock = std::chrono::steady_clock;

struct FirmwareConfig {
    QString version = "1.0.0";                         // the running image's
    std::uint64_t antiRollback = 0;                    // the camera refuses an image whose number is below it
    QString previousVersion;                           // the inactive slot's image (empty: the slot is empty)
    std::uint64_t freeBytes = std::uint64_t{64} << 20; // the inactive slot's size
    std::uint64_t flashBytesPerSecond = 0;             // 0: as fast as the bytes arrive
    int bootMs = 0;                                    // how long booting an image takes
    int confirmMs = 60000;                             // the time to confirm an image on trial
    std::vector<firmware::PublicKey> trustedKeys;
};

enum class FirmwareFault {
    None,
    BootFails,    // the next installed image does not boot: the camera is silent until the
                  // confirmation time runs out, then boots the previous image
    NeverReturns, // the next installed image never answers (until the faults are cleared)
    CutAtOffset,  // the power fails once the transfer holds `offset` bytes
    CutVerifying, // the power fails when every byte is held, before the hash is checked
    CutSwitching, // the power fails after verification, before the boot slot is switched
};

class FirmwareSlots {
public:
    using Refusal = protocol::wire::FirmwareRefusal;
    using State = protocol::wire::FirmwareState;

    FirmwareSlots(const FirmwareConfig& config, QString model);

    struct Accepted {
        std::uint64_t offset = 0;
        protocol::wire::Bytes token; // empty when every byte is held (verification began)
    };
    // An offer of the image whose head (header, manifest, signature) is `head`.
    std::variant<Accepted, Refusal> offer(const protocol::wire::Bytes& head, Clock::time_point now);
    std::optional<Refusal> confirm(Clock::time_point now);

    // A TCP transfer's preamble: true when `token` is the one issued for this offset (it is used up).
    bool startTransfer(const protocol::wire::Bytes& token, std::uint64_t offset, Clock::time_point now);
    // How many more bytes the flash takes now (the transfer reads no more than that).
    std::uint64_t writable(Clock::time_point now) const;
    // Bytes of the transfer, in order. False when the transfer ends here (every byte held, or a
    // fault cut the power: then powerCutDue() is true).
    bool receive(std::span<const uint8_t> bytes, Clock::time_point now);
    void transferDropped() { connected_ = false; }
    // The transfer under way, numbered: a connection whose number is no longer this one was replaced
    // by a newer one, or cut by a power failure.
    std::optional<std::uint64_t> transfer() const {
        return connected_ ? std::optional(transfers_) : std::nullopt;
    }

    // Moves on by the clock: verification, booting, the confirmation deadline, rollback.
    void advance(Clock::time_point now);
    // Whether the camera is silent for its firmware's sake (booting, a boot that fails, one that
    // never returns); and whether it restarted since the last call (its sessions end).
    bool silent(Clock::time_point now) const;
    bool takeRestarted() { return std::exchange(restarted_, false); }
    bool takePowerCutDue() { return std::exchange(powerCutDue_, false); }

    void powerCut(Clock::time_point now);
    void setFault(FirmwareFault fault, std::uint64_t offset = 0) {
        fault_ = fault;
        faultOffset_ = offset;
    }
    void clearFaults();
    void setFlashSpeed(std::uint64_t bytesPerSecond) { config_.flashBytesPerSecond = bytesPerSecond; }

    // FirmwareStatus's fields.
    void describe(protocol::wire::Message& reply, Clock::time_point now) const;
    QString runningVersion() const { return running_.version; }
    State state() const { return state_; }
    std::uint64_t received() const { return received_; }

private:
    struct Image {
        QString version;
        std::uint64_t antiRollback = 0;
    };
    struct Incoming {
        Image image;
        std::uint64_t payloadSize = 0;
        firmware::Sha256 payloadSha256{};
        protocol::wire::Bytes signedBytes;
        firmware::Signature signature{};
    };
    void verify(Clock::time_point now);
    void boot(Clock::time_point now);
    void rollBack(Clock::time_point now, protocol::wire::UpdateOutcome outcome);
    void discardIncoming();

    FirmwareConfig config_;
    QString model_;
    Image running_;
    std::uint64_t rollbackFloor_ = 0; // raised to a confirmed image's number, never lowered
    std::optional<Image> previous_;   // the inactive slot's complete image, when it holds one
    std::optional<Incoming> incoming_;
    std::uint64_t received_ = 0;
    crypto_hash_sha256_state hash_{};
    protocol::wire::Bytes token_;
    bool connected_ = false;
    std::uint64_t transfers_ = 0;
    Clock::time_point flashFrom_{}; // the flash's budget counts from here
    std::uint64_t flashWritten_ = 0;
    State state_ = State::Idle;
    protocol::wire::UpdateOutcome outcome_ = protocol::wire::UpdateOutcome::None;
    Clock::time_point bootedAt_{}; // the end of the boot under way
    Clock::time_point deadline_{}; // AwaitingConfirmation: roll back then
    bool bootFailing_ = false;     // the trial image does not come up
    bool neverReturns_ = false;
    bool restarted_ = false;
    bool powerCutDue_ = false;
    FirmwareFault fault_ = FirmwareFault::None;
    std::uint64_t faultOffset_ = 0;
};

} // namespace lumen::sim

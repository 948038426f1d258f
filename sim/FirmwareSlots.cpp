/*
 * Simulates a camera's two firmware slots through an update cycle. offer() checks an image's
 * header, signature, model, rollback floor and free space, then hands out a one-time token.
 * startTransfer() spends that token to begin receiving at the held offset, and writable() and
 * receive() pace and hash the payload. verify() compares the digest, switches slots and boots the
 * new image on trial; confirm() then raises the rollback floor, while advance() rolls back once
 * the deadline passes without one. Injected faults act once and are then cleared. powerCut() keeps
 * a partial slot and its running hash, so a later offer of the same signed bytes resumes where it
 * stopped.
 */
#include "FirmwareSlots.h"

#include "firmware/FirmwareError.h"
#include "firmware/ImageReader.h"
#include "firmware/Signature.h"
#include "firmware/TrustedKeys.h"
#include "protocol/Auth.h"

#include <QBuffer>
#include <algorithm>

namespace lumen::sim {

namespace wire = protocol::wire;
using wire::Field;
using wire::UpdateOutcome;

namespace {

constexpr std::size_t TokenSize = 32;

uint32_t readU32(const uint8_t* p) {
    // Reads four bytes big-endian: the bytes 00 00 01 00 give 256.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The image's header, manifest and signature read from an offer; nothing when they are not one.
std::optional<firmware::ImageHeader> readHead(const wire::Bytes& head) {
    // The manifest length sits in the header's last four bytes. The offer must be exactly header
    // plus manifest plus signature: with a 500-byte manifest, head.size() must equal HeaderSize +
    // 500 + SignatureSize, and any other size is refused before parsing.
    constexpr std::size_t lengthAt = firmware::HeaderSize - 4;
    if (head.size() < firmware::HeaderSize)
        return std::nullopt;
    const std::size_t manifestSize = readU32(head.data() + lengthAt);
    if (manifestSize > firmware::MaxManifestSize ||
        head.size() != firmware::HeaderSize + manifestSize + firmware::SignatureSize)
        return std::nullopt;
    try {
        // The payload is not in the offer: the reader is told the file is as long as the manifest
        // says, and reads no further than the signature.
        const firmware::Manifest manifest = firmware::decodeManifest(
            QByteArray(reinterpret_cast<const char*>(head.data() + firmware::HeaderSize),
                       static_cast<qsizetype>(manifestSize)));
        QByteArray bytes(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return firmware::readImageHeader(buffer, head.size() + manifest.payloadSize);
    } catch (const firmware::FirmwareError&) {
        return std::nullopt; // the refusal says Malformed; the client inspected the file and says why
    }
}

} // namespace

FirmwareSlots::FirmwareSlots(const FirmwareConfig& config, QString model)
    : config_(config), model_(std::move(model)), running_{config.version, config.antiRollback},
      rollbackFloor_(config.antiRollback) {
    if (!config.previousVersion.isEmpty())
        previous_ = Image{config.previousVersion, 0};
}

std::variant<FirmwareSlots::Accepted, FirmwareSlots::Refusal> FirmwareSlots::offer(const wire::Bytes& head,
                                                                                   Clock::time_point now) {
    // Offers are refused while an image is being verified, waits for its reboot or awaits
    // confirmation. Idle and Receiving accept an offer, so a client may offer again during a
    // transfer.
    if (state_ == State::Verifying || state_ == State::InstalledPendingReboot ||
        state_ == State::AwaitingConfirmation)
        return Refusal::Busy;
    const auto image = readHead(head);
    if (!image)
        return Refusal::Malformed;
    // The trusted set is rebuilt from the scenario's keys on every offer, with all keys under one
    // label.
    firmware::TrustedKeys keys;
    for (const firmware::PublicKey& key : config_.trustedKeys)
        keys.add(QStringLiteral("scenario"), key);
    switch (firmware::checkSignature(*image, keys).result) {
    case firmware::SignatureResult::Trusted:
        break;
    case firmware::SignatureResult::Unsigned:
        return Refusal::Unsigned;
    case firmware::SignatureResult::UnknownSigner:
        return Refusal::UnknownSigner;
    case firmware::SignatureResult::BadSignature:
        return Refusal::BadSignature;
    }
    const firmware::Manifest& manifest = image->manifest;
    if (!manifest.models.contains(model_))
        return Refusal::WrongModel;
    if (manifest.antiRollback < rollbackFloor_)
        return Refusal::Rollback;
    if (manifest.payloadSize > config_.freeBytes)
        return Refusal::NoSpace;
    const wire::Bytes signedBytes(image->signedBytes.begin(), image->signedBytes.end());
    // An offer counts as the same image only when its signed bytes match the held ones byte for
    // byte. Only then are the partial slot and its hash kept, so the transfer resumes at
    // received_.
    const bool same = incoming_ && incoming_->signedBytes == signedBytes;
    if (!same) {
        if (connected_)
            return Refusal::Busy; // another image's transfer is still connected
        // Writing the inactive slot overwrites the previous image there.
        incoming_ = Incoming{{manifest.version, manifest.antiRollback},
                             manifest.payloadSize,
                             manifest.payloadSha256,
                             signedBytes,
                             image->signature};
        previous_.reset();
        received_ = 0;
        crypto_hash_sha256_init(&hash_);
    }
    // From here the last update's outcome is this one's, not yet known.
    outcome_ = UpdateOutcome::None;
    // A slot that is already complete is not sent again. Verification runs at once, and the reply
    // carries the held count with an empty token, so no transfer can start.
    if (received_ == incoming_->payloadSize) {
        const std::uint64_t held = received_;
        verify(now); // every byte was held (a power cut came during verification or the switch)
        return Accepted{held, {}};
    }
    // Each offer creates a new token that replaces the previous one, so only the latest offer's
    // token can start a transfer.
    const auto token = protocol::auth::randomBytes<TokenSize>();
    token_.assign(token.begin(), token.end());
    state_ = State::Receiving;
    return Accepted{received_, token_};
}

bool FirmwareSlots::startTransfer(const wire::Bytes& token, std::uint64_t offset, Clock::time_point now) {
    // The offset must equal the bytes held: with 4096 held, a start at 0 or at 8192 is refused.
    // Tokens are compared with sodium_memcmp only after their sizes match.
    if (token_.empty() || token.size() != token_.size() ||
        sodium_memcmp(token.data(), token_.data(), TokenSize) != 0 || offset != received_ ||
        state_ != State::Receiving)
        return false;
    token_.clear(); // one transfer per token
    connected_ = true;
    ++transfers_;
    flashFrom_ = now;
    flashWritten_ = 0;
    return true;
}

// The room left is capped by a pending cut-at-offset fault and by the flash speed, which allows
// bytesPerSecond times the seconds since startTransfer, minus what has been written. At 1000 B/s,
// 2.5 s elapsed with 1800 written leaves 700. A speed of 0 means no speed limit.
std::uint64_t FirmwareSlots::writable(Clock::time_point now) const {
    if (!connected_ || !incoming_ || state_ != State::Receiving)
        return 0;
    std::uint64_t room = incoming_->payloadSize - received_;
    if (fault_ == FirmwareFault::CutAtOffset && faultOffset_ > received_)
        room = std::min(room, faultOffset_ - received_);
    if (config_.flashBytesPerSecond == 0)
        return room;
    const auto elapsed = std::chrono::duration<double>(now - flashFrom_).count();
    const auto budget = static_cast<std::uint64_t>(elapsed * double(config_.flashBytesPerSecond));
    return std::min(room, budget > flashWritten_ ? budget - flashWritten_ : 0);
}

bool FirmwareSlots::receive(std::span<const uint8_t> bytes, Clock::time_point now) {
    // Returns true while more bytes are wanted. It returns false once the transfer stops, whether
    // because the payload is complete or because a cut is due.
    crypto_hash_sha256_update(&hash_, bytes.data(), bytes.size());
    received_ += bytes.size();
    flashWritten_ += bytes.size();
    // The cut triggers once received_ reaches the offset, and the fault is used up. This chunk
    // stays counted and hashed, so held bytes resume from there.
    if (fault_ == FirmwareFault::CutAtOffset && received_ >= faultOffset_) {
        fault_ = FirmwareFault::None;
        powerCutDue_ = true;
        connected_ = false;
        return false;
    }
    if (received_ < incoming_->payloadSize)
        return true;
    connected_ = false;
    // State is left at Verifying with every byte held and a cut flagged. powerCut() turns that
    // into Idle and keeps the bytes, so a repeated offer goes straight to verification.
    if (fault_ == FirmwareFault::CutVerifying) {
        fault_ = FirmwareFault::None;
        state_ = State::Verifying;
        powerCutDue_ = true;
        return false;
    }
    verify(now);
    return false;
}

void FirmwareSlots::verify(Clock::time_point now) {
    state_ = State::Verifying;
    crypto_hash_sha256_state copy = hash_; // the slot stays hashable if the check is cut short
    firmware::Sha256 digest;
    crypto_hash_sha256_final(&copy, digest.data());
    // A digest mismatch discards the slot entirely, so the next offer starts again from byte 0.
    if (digest != incoming_->payloadSha256) {
        discardIncoming();
        outcome_ = UpdateOutcome::VerifyFailed;
        return;
    }
    state_ = State::InstalledPendingReboot;
    if (fault_ == FirmwareFault::CutSwitching) {
        fault_ = FirmwareFault::None;
        powerCutDue_ = true; // before the boot selector is written: the old image runs
        return;
    }
    // The switch: the slots change roles, and the camera boots the new image on trial.
    previous_ = running_;
    running_ = incoming_->image;
    discardIncoming();
    state_ = State::AwaitingConfirmation;
    // The boot faults become flags for this trial boot before fault_ is cleared.
    bootFailing_ = fault_ == FirmwareFault::BootFails;
    neverReturns_ = fault_ == FirmwareFault::NeverReturns;
    fault_ = FirmwareFault::None;
    boot(now);
    // The confirmation window counts from the end of the boot, not from now: bootMs 2000 and
    // confirmMs 30000 give a deadline 32 s after the switch.
    deadline_ = bootedAt_ + std::chrono::milliseconds(config_.confirmMs);
}

void FirmwareSlots::boot(Clock::time_point now) {
    // Every boot, trial or rollback, sets restarted_, and silent() holds until bootedAt_.
    restarted_ = true;
    bootedAt_ = now + std::chrono::milliseconds(config_.bootMs);
}

void FirmwareSlots::rollBack(Clock::time_point now, UpdateOutcome outcome) {
    // The trial image is marked invalid; the slot it is in counts as empty.
    if (previous_)
        running_ = *previous_;
    previous_.reset();
    state_ = State::Idle;
    outcome_ = outcome;
    bootFailing_ = neverReturns_ = false;
    boot(now);
}

void FirmwareSlots::discardIncoming() {
    incoming_.reset();
    received_ = 0;
    token_.clear();
    connected_ = false;
    state_ = State::Idle;
}

void FirmwareSlots::advance(Clock::time_point now) {
    // A trial that never returns is not rolled back by time; only powerCut() ends it.
    if (state_ == State::AwaitingConfirmation && !neverReturns_ && now >= deadline_)
        rollBack(deadline_, bootFailing_ ? UpdateOutcome::BootFailed : UpdateOutcome::NotConfirmed);
}

bool FirmwareSlots::silent(Clock::time_point now) const {
    // The camera is silent throughout a never-returning trial, during a failing trial until its
    // deadline, and otherwise while any boot is in progress.
    if (state_ == State::AwaitingConfirmation && (neverReturns_ || (bootFailing_ && now < deadline_)))
        return true;
    return now < bootedAt_;
}

std::optional<FirmwareSlots::Refusal> FirmwareSlots::confirm(Clock::time_point now) {
    // A confirm that arrives during the boot or during a failing trial is refused just like one
    // with nothing pending. std::max keeps the floor from ever going down.
    if (state_ != State::AwaitingConfirmation || silent(now))
        return Refusal::NothingToConfirm;
    rollbackFloor_ = std::max(rollbackFloor_, running_.antiRollback);
    state_ = State::Idle;
    outcome_ = UpdateOutcome::Confirmed;
    return std::nullopt;
}

void FirmwareSlots::powerCut(Clock::time_point now) {
    connected_ = false;
    token_.clear();
    // A cut leaves the fault flags alone: only the states reached by a cut are handled here.
    switch (state_) {
    case State::Receiving:
    case State::Verifying:
    case State::InstalledPendingReboot:
        // What reached the flash stays, with the hash state kept beside it: an offer of the same
        // image resumes there (or verifies again when every byte is held).
        state_ = State::Idle;
        break;
    case State::AwaitingConfirmation:
        // The trial boot was used up: the boot loader goes back to the previous image.
        rollBack(now, UpdateOutcome::NotConfirmed);
        break;
    case State::Idle:
        break;
    }
}

void FirmwareSlots::clearFaults() {
    fault_ = FirmwareFault::None;
}

void FirmwareSlots::describe(wire::Message& reply, Clock::time_point now) const {
    reply.setU8(Field::FirmwareState, static_cast<uint8_t>(state_));
    reply.setText(Field::RunningVersion, running_.version.toStdString());
    // Reports the rollback floor, not the running image's own value; the two differ while a trial
    // awaits confirmation.
    reply.setU64(Field::RunningRollback, rollbackFloor_);
    wire::SlotState slot = wire::SlotState::Empty;
    QString other;
    // An incoming image takes precedence over previous_ for the other slot, and the offset and
    // payload size are sent only for an incoming image.
    if (incoming_) {
        slot = received_ == incoming_->payloadSize ? wire::SlotState::Complete : wire::SlotState::Partial;
        other = incoming_->image.version;
        reply.setU64(Field::FirmwareOffset, received_);
        reply.setU64(Field::PayloadSize, incoming_->payloadSize);
    } else if (previous_) {
        slot = wire::SlotState::Previous;
        other = previous_->version;
    }
    reply.setU8(Field::OtherSlot, static_cast<uint8_t>(slot));
    reply.setText(Field::OtherVersion, other.toStdString());
    if (state_ == State::AwaitingConfirmation) {
        // The remaining time is clamped at 0 once the deadline has passed but advance() has not
        // yet rolled back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count();
        reply.setU32(Field::ConfirmWithin, static_cast<uint32_t>(std::max<long long>(0, left)));
    }
    reply.setU8(Field::LastOutcome, static_cast<uint8_t>(outcome_));
}

} // namespace lumen::sim

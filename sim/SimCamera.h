#pragma once
// One simulated camera: its settings, its account and the protocol's camera side. Not thread-safe;
// the simulator serialises every call.

#include "CameraSessions.h"
#include "FirmwareSlots.h"
#include "Scenario.h"
#include "protocol/Auth.h"
#include "protocol/Wire.h"

#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <span>

namespace lumen::sim {

using Clock = std::chrono::steady_clock;

// The replies whose size grows with a camera's texts, built from values alone: the scenario check
// encodes these same messages, so that a camera loads only when it can answer a search and a read of
// each of its items. `ip`, `mask` and `gateway` are the camera's settings now (a client may change them).
protocol::wire::Message discoveryReplyMessage(const CameraConfig& config, uint32_t ip, const QString& mask,
                                              const QString& gateway,
                                              const protocol::auth::LoginInfo& loginInfo, uint32_t requestId);
protocol::wire::Message itemReplyMessage(const CameraConfig& config, uint32_t ip,
                                         const protocol::wire::Header& request, const QString& value);

class SimCamera {
public:
    explicit SimCamera(const CameraConfig& config);

    // Whether a request with this target is for this camera (SetNetwork and MAC-only requests match
    // by MAC alone).
    bool addressedBy(const protocol::wire::Header& request) const;
    bool silent(Clock::time_point now) const {
        return !config_.present || now < rebootUntil_ || now < stalledUntil_ || repliesLeft_ == 0 ||
               firmware_.silent(now);
    }
    // Moves the firmware update on by the clock (a boot, a rollback); before any request is handled.
    void tick(Clock::time_point now);
    FirmwareSlots& firmware() { return firmware_; }
    const FirmwareSlots& firmware() const { return firmware_; }
    // The TCP port transfers reach this camera on; 0: none (offers are refused as Unavailable).
    void setTransferPort(uint16_t port) { transferPort_ = port; }
    bool answersConfiguration() const { return config_.answers; }
    bool switchedOn() const { return config_.present; } // rebooting or not
    // Whether a request reaches the camera at all: one behind a router gets only those that name its
    // address (an address probe goes to the segment whatever address it asks about).
    bool reachedBy(const protocol::wire::Header& request) const {
        return !config_.behindRouter || (request.ip != 0 && request.op != protocol::wire::Op::AddressProbe);
    }
    QString caption() const { return config_.caption; }
    bool occupies(uint32_t address, Clock::time_point now) const;

    // A scenario's texts always fit (the scenario check sees to it), but a mask and gateway a client
    // wrote later may not; then the reply is an error, which a search ignores (never nothing: the caller
    // sends whatever this returns).
    protocol::wire::Bytes discoveryReply(uint32_t requestId) const;
    protocol::wire::Bytes probeReply(uint32_t requestId) const;

    // Handles a configuration request from a source address; the reply to send (none when the request
    // gets no answer) and the request as the journal names it: both steps of a login (one request id)
    // as "CheckLogin ID", nothing for the confirmation a CheckLogin's session opens with.
    struct Result {
        std::optional<protocol::wire::Bytes> reply;
        std::optional<QString> journal;
        bool authenticated = false;
        bool sealed = false; // the reply belongs to a session (only its client can read it)
        // A sealed reply sent again to a request that came from another address than the first: it
        // goes only where an unsealed one could (no larger than three times the request).
        bool capped = false;
        std::optional<uint32_t> confirmedLogin; // the request id of the login this request confirmed
        bool alreadyApplied = false; // a change whose operation id was applied before: not run again
    };
    Result handle(const protocol::wire::Message& request, uint32_t source, Clock::time_point now);

    // How the journal names a request addressed to this camera, whether or not it answers.
    std::optional<QString> journalFor(const protocol::wire::Message& request) const;

    Clock::duration replyDelay() const;

    protocol::wire::Mac mac() const { return config_.mac; }
    uint32_t ip() const { return ip_; }
    // Someone changed its address another way (its web page, another tool).
    void moveTo(uint32_t ip) { ip_ = ip; }
    QString ipText() const;
    QString mask() const { return mask_; }
    QString gateway() const { return gateway_; }
    const std::map<int, QString>& items() const { return items_; }
    bool passwordIs(const QString& password) const;
    void setAnswers(bool answers) { config_.answers = answers; }
    void setPresent(bool present) { config_.present = present; }

    // Faults a test bed injects. A power cut: everything that waited for a restart is lost (and the
    // operation ids that named it are forgotten), the sessions end, and the camera boots as after a
    // restart. A stall: no answer to anything for a while, nothing lost. A fall into silence: the
    // camera sends `replies` more replies and then none, until the faults are cleared.
    void powerCut(Clock::time_point now);
    void stall(Clock::time_point until) { stalledUntil_ = until; }
    void fallSilentAfter(int replies) { repliesLeft_ = replies; }
    void clearFaults() {
        firmware_.clearFaults();
        stalledUntil_ = {};
        repliesLeft_.reset();
        powerCutAfter_.reset();
    }
    // A power cut right after the camera has answered the next request whose journal text starts with
    // `op` ("ChangeAccount", "SetItem 24"); taken by the caller once it happened.
    void powerCutAfter(const QString& op) { powerCutAfter_ = op; }
    bool takePowerCutAfter(const QString& journaled) {
        if (!powerCutAfter_ || !journaled.startsWith(*powerCutAfter_))
            return false;
        powerCutAfter_.reset();
        return true;
    }
    // Counts a reply sent, for fallSilentAfter.
    void replied() {
        if (repliesLeft_ && *repliesLeft_ > 0)
            --*repliesLeft_;
    }

private:
    struct Account {
        QString id;
        protocol::auth::Salt salt{};
        protocol::auth::KdfParams kdf;
        // The stored key, derived from the scenario's password the first time it is needed, so that a
        // segment of hundreds of cameras starts at once whatever their cost.
        std::optional<protocol::auth::Key> key;
        std::optional<QString> password;
        // The derivation under way on a thread of its own, started by a LoginStart: while the client
        // stretches its key, the camera does the same, and other cameras go on answering.
        std::shared_future<std::optional<protocol::auth::Key>> deriving;
    };
    // An operation id the camera applied, and when: a change sent again under it (in this session or
    // another, before a restart or after) is answered as then, never run twice.
    struct AppliedOperation {
        protocol::wire::Bytes id;
        Clock::time_point at;
        bool waitsForRestart = false; // held in Pending: a power cut loses it
    };
    struct Pending {
        std::map<int, QString> items;
        std::optional<QString> mask, gateway;
        std::optional<Account> account;
        std::optional<uint32_t> networkIp;
        std::optional<QString> networkMask, networkGateway;
    };
    using Message = protocol::wire::Message;
    using ErrorCode = protocol::wire::ErrorCode;

    Message replyTo(const Message& request) const;
    std::optional<protocol::wire::Bytes> encodeError(const Message& request, ErrorCode code,
                                                     uint32_t retryAfter = 0) const;
    Result readItem(const Message& request) const;

    // The login and its session (SimCameraLogin.cpp).
    Result loginStart(const Message& request, uint32_t source, Clock::time_point now);
    Result loginExchange(const Message& request, uint32_t source, Clock::time_point now);
    Result secure(const Message& request, uint32_t source, Clock::time_point now);
    protocol::auth::Salt saltFor(const std::string& loginId) const;
    const protocol::auth::Key& accountKey() const;
    void startDerivingKey() const;
    bool wasApplied(const protocol::wire::Bytes& operation, Clock::time_point now);
    std::optional<ErrorCode> changeAccount(const Message& request);

    std::optional<ErrorCode> apply(const Message& inner, bool& restart);
    std::optional<ErrorCode> setItem(const Message& request, bool& restart);
    void restart(Clock::time_point now);
    // FirmwareOffer, FirmwareStatus and FirmwareConfirm inside a session (SimCameraFirmware.cpp).
    void firmwareRequest(const Message& inner, Message& reply, Clock::time_point now);
    protocol::auth::LoginInfo loginInfo() const;

    CameraConfig config_;
    uint32_t ip_ = 0;
    QString mask_, gateway_;
    std::map<int, QString> items_;
    mutable Account account_;
    protocol::auth::Key decoySecret_; // answers for unknown login ids look like answers for known ones
    Pending pending_;
    CameraSessions sessions_;
    std::deque<AppliedOperation> applied_;
    Clock::time_point rebootUntil_{};
    Clock::time_point stalledUntil_{};
    std::optional<int> repliesLeft_;
    std::optional<QString> powerCutAfter_;
    FirmwareSlots firmware_;
    uint16_t transferPort_ = 0;
};

} // namespace lumen::sim

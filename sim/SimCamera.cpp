/*
 * Builds a simulated camera's plain replies (discovery, address probe, item read) and keeps the
 * state that session requests change. Changes pass through apply into pending_ and reach the live
 * settings only in restart; the address item changes ip_ at once. powerCut throws the pending
 * changes away instead of applying them. The account key is derived lazily: startDerivingKey runs
 * the derivation on its own thread, and accountKey waits for it or derives inline, then drops the
 * password. handle answers GetItem and the login steps, and refuses every other plain operation
 * with LoginRequired.
 */
#include "SimCamera.h"

#include "JournalText.h"
#include "camera/Addresses.h"
#include "camera/CameraItems.h"

#include <random>
#include <stdexcept>

namespace lumen::sim {

namespace wire = protocol::wire;
namespace auth = protocol::auth;
using wire::Field;

namespace {

// Wire text fields carry UTF-8 bytes; fromUtf8 below is the reverse.
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies a fixed-size array, such as the MAC or the login info, into a byte vector.
wire::Bytes bytes(const auto& array) {
    return wire::Bytes(array.begin(), array.end());
}

// The get-item a set-item changes when the camera restarts.
std::optional<int> pendingItemFor(int setItem) {
    // For example, set-item 28 is read back as 35, and 55 as 70; any other set-item has no
    // deferred value.
    if (setItem == 23 || setItem == 28 || setItem == 29)
        return setItem + 7;
    if (setItem >= 50 && setItem <= 63)
        return setItem + 15;
    return std::nullopt;
}

// The start of every reply: the request's header, marked as a reply from this camera.
wire::Message replyFrom(const CameraConfig& config, uint32_t ip, const wire::Header& request) {
    wire::Message reply;
    // Keeping the request's op and requestId lets the client match the reply; flags are replaced,
    // so the reply carries only FlagReply.
    reply.header = request;
    reply.header.flags = wire::FlagReply;
    reply.header.mac = config.mac;
    reply.header.ip = ip;
    reply.setU8(Field::Wireless, static_cast<uint8_t>(config.wireless));
    return reply;
}

} // namespace

wire::Message discoveryReplyMessage(const CameraConfig& config, uint32_t ip, const QString& mask,
                                    const QString& gateway, const auth::LoginInfo& loginInfo,
                                    uint32_t requestId) {
    // A search has no header to copy, so one is made that holds only the op and requestId;
    // replyFrom then sets the MAC and address.
    wire::Header request;
    request.op = wire::Op::Discover;
    request.requestId = requestId;
    wire::Message reply = replyFrom(config, ip, request);
    reply.set(Field::Mac, bytes(config.mac));
    reply.setText(Field::Ip, utf8(camera::dottedIPv4(ip)));
    reply.setText(Field::Mask, utf8(mask));
    reply.setText(Field::Gateway, utf8(gateway));
    reply.setText(Field::Model, utf8(config.model));
    reply.setText(Field::Caption, utf8(config.caption));
    reply.setText(Field::Flags, utf8(config.flags));
    reply.setU16(Field::LoginParam, static_cast<uint16_t>(config.loginParam));
    reply.set(Field::LoginInfo, bytes(loginInfo));
    return reply;
}

wire::Message itemReplyMessage(const CameraConfig& config, uint32_t ip, const wire::Header& request,
                               const QString& value) {
    wire::Message reply = replyFrom(config, ip, request);
    reply.setText(Field::Value, utf8(value));
    return reply;
}

SimCamera::SimCamera(const CameraConfig& config)
    : config_(config), ip_(*camera::parseIPv4(config.ip)), mask_(config.mask), gateway_(config.gateway),
      items_(config.items), decoySecret_(auth::randomBytes<32>()),
      sessions_({config.lockoutAfter, config.lockoutMs, config.loginsPerSecond}),
      firmware_(config.firmware, config.model) {
    account_.id = config.adminId;
    // A fresh random salt on each construction gives a different stored key on each run, even for
    // the same password.
    account_.salt = auth::randomBytes<16>();
    account_.kdf = config.kdf;
    account_.password = config.adminPassword;
}

void SimCamera::startDerivingKey() const {
    // A second LoginStart while a derivation runs, or after the key is known, starts no further
    // thread.
    if (account_.key || account_.deriving.valid())
        return;
    // The password, salt and cost are captured by value, so the thread reads nothing from account_
    // while it runs.
    account_.deriving = std::async(std::launch::async, [password = utf8(account_.password.value_or("")),
                                                        salt = account_.salt, kdf = account_.kdf] {
                            return auth::deriveKey(password, salt, kdf);
                        }).share();
}

const auth::Key& SimCamera::accountKey() const {
    if (!account_.key) {
        // This waits for the thread a LoginStart started; with none running, the key is derived on
        // the caller's thread.
        account_.key = account_.deriving.valid() ? account_.deriving.get()
                                                 : auth::deriveKey(utf8(account_.password.value_or("")),
                                                                   account_.salt, account_.kdf);
        // The consumed future is cleared, so a later startDerivingKey can see that no derivation
        // is running.
        account_.deriving = {};
        if (!account_.key)
            throw std::runtime_error("camsim: Argon2id could not derive a camera's key (out of memory?)");
        // Once the key exists the password is no longer kept; passwordIs compares derived keys
        // instead.
        account_.password.reset();
    }
    return *account_.key;
}

bool SimCamera::addressedBy(const wire::Header& request) const {
    // An all-zero MAC means the request names no MAC.
    const bool macGiven = !camera::isZeroMac(request.mac);
    if (macGiven && request.mac != config_.mac)
        return false;
    // SetNetwork, and any request with address 0, must name this camera's MAC; with a zero MAC it
    // reaches no camera. Otherwise the address decides, after a MAC that was given has matched.
    const bool macOnly = request.op == wire::Op::SetNetwork || request.ip == 0;
    if (macOnly)
        return macGiven;
    return request.ip == ip_;
}

bool SimCamera::occupies(uint32_t address, Clock::time_point now) const {
    return !silent(now) && address == ip_;
}

QString SimCamera::ipText() const {
    return camera::dottedIPv4(ip_);
}

Clock::duration SimCamera::replyDelay() const {
    // A maximum of zero or less means no delay; with 20 and 80 each reply waits between 20 and 80
    // ms, chosen uniformly.
    if (config_.delayMaxMs <= 0)
        return {};
    // Seeded once per thread and shared by every camera that runs on that thread.
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(config_.delayMinMs, config_.delayMaxMs);
    return std::chrono::milliseconds(pick(random));
}

auth::LoginInfo SimCamera::loginInfo() const {
    return auth::makeLoginInfo(static_cast<uint16_t>(config_.loginParam), account_.salt);
}

wire::Message SimCamera::replyTo(const wire::Message& request) const {
    return replyFrom(config_, ip_, request.header);
}

std::optional<wire::Bytes> SimCamera::encodeError(const wire::Message& request, ErrorCode code,
                                                  uint32_t retryAfter) const {
    wire::Message reply = replyTo(request);
    // The OR keeps the FlagReply that replyFrom set.
    reply.header.flags |= wire::FlagError;
    reply.setU16(Field::ErrorCode, static_cast<uint16_t>(code));
    // A retryAfter of 0 leaves the field out.
    if (retryAfter)
        reply.setU32(Field::RetryAfter, retryAfter);
    return wire::encode(reply);
}

wire::Bytes SimCamera::discoveryReply(uint32_t requestId) const {
    // encode returns nothing when the message does not fit; then a BadValue error is sent, or
    // empty bytes if even that fails.
    if (auto encoded =
            wire::encode(discoveryReplyMessage(config_, ip_, mask_, gateway_, loginInfo(), requestId)))
        return std::move(*encoded);
    wire::Message request;
    request.header.op = wire::Op::Discover;
    request.header.requestId = requestId;
    return encodeError(request, ErrorCode::BadValue).value_or(wire::Bytes{});
}

wire::Bytes SimCamera::probeReply(uint32_t requestId) const {
    wire::Message request;
    request.header.op = wire::Op::AddressProbe;
    request.header.requestId = requestId;
    return wire::encode(replyTo(request)).value_or(wire::Bytes{});
}

std::optional<wire::ErrorCode> SimCamera::setItem(const wire::Message& request, bool& restart) {
    // Both fields are required; a missing one gives BadRequest before any item is checked.
    const auto item = request.u32(Field::Item);
    const auto value = request.text(Field::Value);
    if (!item || !value)
        return ErrorCode::BadRequest;
    const QString text = fromUtf8(*value);
    switch (*item) {
    case 24: {
        // The address applies at once, so the writes that follow reach the camera there.
        const auto ip = camera::parseIPv4(text.trimmed());
        if (!ip)
            return ErrorCode::BadValue;
        ip_ = *ip;
        return std::nullopt;
    }
    case 26:
        // Mask and gateway are stored as written, unparsed, until the restart.
        pending_.mask = text;
        return std::nullopt;
    case 27:
        pending_.gateway = text;
        return std::nullopt;
    case 49:
        // Item 49 only asks for a restart; the caller restarts after the reply is sealed.
        restart = true;
        return std::nullopt;
    default:
        // For example, writing item 55 stores the text under 70, and restart copies it into
        // items_.
        if (const auto getItem = pendingItemFor(static_cast<int>(*item))) {
            pending_.items[*getItem] = text;
            return std::nullopt;
        }
        return ErrorCode::UnknownItem;
    }
}

// The new account's key arrives inside the session, bound to it; the password never does. Its cost is
// the client's choice, but never below the floor clients hold cameras to.
std::optional<wire::ErrorCode> SimCamera::changeAccount(const wire::Message& request) {
    const auto id = request.text(Field::Value);
    const wire::Bytes* salt = request.get(Field::Salt);
    const wire::Bytes* key = request.get(Field::NewKey);
    if (!id || !salt || !key || salt->size() != 16 || key->size() != 32)
        return ErrorCode::BadRequest;
    // The salt and the zeroed key are filled in below; with no password, accountKey never derives
    // for this account.
    Account next{fromUtf8(*id), {}, account_.kdf, auth::Key{}, std::nullopt, {}};
    // If either field is sent, a missing one counts as 0, and judgeKdf then decides on the pair.
    if (request.has(Field::KdfOps) || request.has(Field::KdfMem))
        next.kdf = {request.u32(Field::KdfOps).value_or(0), request.u32(Field::KdfMem).value_or(0)};
    if (auth::judgeKdf(next.kdf) != auth::KdfVerdict::Acceptable)
        return ErrorCode::BadValue;
    std::copy(salt->begin(), salt->end(), next.salt.begin());
    std::copy(key->begin(), key->end(), next.key->begin());
    // A later ChangeAccount before the restart replaces this one.
    pending_.account = next;
    return std::nullopt;
}

std::optional<wire::ErrorCode> SimCamera::apply(const wire::Message& request, bool& restart) {
    switch (request.header.op) {
    case wire::Op::CheckLogin:
        // The session already proved the password, so a CheckLogin changes nothing.
        return std::nullopt;
    case wire::Op::SetItem:
        return setItem(request, restart);
    case wire::Op::ChangeAccount:
        return changeAccount(request);
    case wire::Op::SetNetwork: {
        const auto ip = request.text(Field::Ip);
        const auto mask = request.text(Field::Mask);
        const auto gateway = request.text(Field::Gateway);
        if (!ip || !mask || !gateway)
            return ErrorCode::BadRequest;
        const auto address = camera::parseIPv4(fromUtf8(*ip).trimmed());
        if (!address)
            return ErrorCode::BadValue;
        // The three values are stored together, and restart applies them together.
        pending_.networkIp = *address;
        pending_.networkMask = fromUtf8(*mask);
        pending_.networkGateway = fromUtf8(*gateway);
        return std::nullopt;
    }
    case wire::Op::Restart:
        restart = true;
        return std::nullopt;
    default:
        return ErrorCode::Unsupported;
    }
}

void SimCamera::restart(Clock::time_point now) {
    for (const auto& [item, value] : pending_.items)
        if (!config_.notTaken.contains(item))
            items_[item] = value;
    if (pending_.mask)
        mask_ = *pending_.mask;
    if (pending_.gateway)
        gateway_ = *pending_.gateway;
    if (pending_.account)
        account_ = *pending_.account;
    // Applied after mask and gateway, so SetNetwork's values win when both are pending.
    if (pending_.networkIp) {
        ip_ = *pending_.networkIp;
        mask_ = *pending_.networkMask;
        gateway_ = *pending_.networkGateway;
    }
    pending_ = {};
    // The ids stay remembered, but a later power cut no longer removes them.
    for (AppliedOperation& operation : applied_)
        operation.waitsForRestart = false;
    // Every session ends, so each client has to log in again.
    sessions_.forgetAll();
    rebootUntil_ = now + std::chrono::milliseconds(config_.rebootMs);
}

void SimCamera::powerCut(Clock::time_point now) {
    firmware_.powerCut(now);
    // Clearing the restarted flag keeps tick from calling restart and applying changes that the
    // cut discarded.
    firmware_.takeRestarted(); // this boot is the power cut's own
    pending_ = {};
    // Forgetting the ids of lost changes lets a client resend them under the same id and have them
    // run.
    std::erase_if(applied_, [](const AppliedOperation& a) { return a.waitsForRestart; });
    sessions_.forgetAll();
    rebootUntil_ = now + std::chrono::milliseconds(config_.rebootMs);
}

SimCamera::Result SimCamera::readItem(const wire::Message& request) const {
    Result result;
    result.journal = journalOp(request);
    const auto item = request.u32(Field::Item);
    if (!item) {
        result.reply = encodeError(request, ErrorCode::BadRequest);
    } else if (auto it = items_.find(static_cast<int>(*item)); it == items_.end()) {
        result.reply = encodeError(request, ErrorCode::UnknownItem);
    } else if (camera::items::isSecretItem(static_cast<int32_t>(*item))) {
        result.reply = encodeError(request, ErrorCode::LoginRequired);
    } else {
        result.reply = wire::encode(itemReplyMessage(config_, ip_, request.header, it->second));
        // Loaded values are checked, and a value a client wrote fitted in its longer request; still,
        // a reply that cannot be sent gets an error rather than nothing.
        if (!result.reply)
            result.reply = encodeError(request, ErrorCode::BadValue);
    }
    return result;
}

SimCamera::Result SimCamera::handle(const wire::Message& request, uint32_t source, Clock::time_point now) {
    switch (request.header.op) {
    case wire::Op::GetItem:
        return readItem(request);
    case wire::Op::LoginStart:
        return loginStart(request, source, now);
    case wire::Op::LoginExchange:
        return loginExchange(request, source, now);
    case wire::Op::Secure:
        return secure(request, source, now);
    default: {
        // Changing operations travel only inside a session.
        Result result;
        result.journal = journalOp(request);
        result.reply = encodeError(request, ErrorCode::LoginRequired);
        return result;
    }
    }
}

bool SimCamera::passwordIs(const QString& password) const {
    // The derivation uses the account's salt and cost, so it can be slow; accountKey may derive as
    // well on first use.
    const auto key = auth::deriveKey(utf8(password), account_.salt, account_.kdf);
    return key && auth::sameKey(*key, accountKey());
}

} // namespace lumen::sim

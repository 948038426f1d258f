// CameraSession's sealed requests (docs/protocol.md, "Login and session", steps 3-7): every request
// and reply of a session goes in its envelope; unsealed answers to a sealed request are hints at most
// (a session the camera no longer knows).
#include "camera/CameraSession.h"

#include "camera/Addresses.h"
#include "camera/MessageText.h"
#include "protocol/Envelope.h"

namespace lumen::camera {

namespace {

bool isChanging(wire::Op op) {
    return op == wire::Op::SetItem || op == wire::Op::ChangeAccount || op == wire::Op::SetNetwork ||
           op == wire::Op::Restart;
}

bool isSessionUnknown(const std::optional<Problem>& problem) {
    return problem && problem->failure == Failure::Refused &&
           problem->code == wire::ErrorCode::SessionUnknown;
}

} // namespace

Problem refusalIn(const wire::Message& reply) {
    const auto code = static_cast<wire::ErrorCode>(reply.u16(wire::Field::ErrorCode).value_or(0));
    if (code == wire::ErrorCode::UnsupportedVersion)
        return {Failure::OtherVersion, code, reply.u8(wire::Field::SupportedVersion).value_or(0)};
    return {Failure::Refused, code, reply.u32(wire::Field::RetryAfter).value_or(0)};
}

wire::Mac CameraSession::targetCamera() const {
    if (const auto mac = channel_.mac())
        return *mac;
    return session_ ? session_->camera : wire::Mac{};
}

std::optional<Problem> CameraSession::ensureSession(const QString& id, const QString& password,
                                                    bool freshLogin) {
    if (!freshLogin) {
        const wire::Mac camera = targetCamera();
        SessionStore& store = channel_.memory().sessions;
        if (session_ && session_->camera == camera && store.find(camera, id, password) == session_)
            return std::nullopt;
        if (!isZeroMac(camera))
            if (auto kept = store.find(camera, id, password)) {
                session_ = std::move(kept);
                return std::nullopt;
            }
    }
    return logIn(id, password);
}

CameraSession::Sealed CameraSession::sendSealed(const std::shared_ptr<ClientSession>& session, wire::Op op,
                                                const wire::Message& fields,
                                                const std::optional<wire::Bytes>& operation, bool byMacOnly) {
    Sealed result;
    const std::lock_guard inUse(session->inUse);
    const uint64_t sequence = session->nextSequence++;
    wire::Message request = channel_.newRequest(op);
    request.fields = fields.fields;
    if (operation)
        request.set(wire::Field::OperationId, *operation);
    request.header.mac = session->camera;
    if (byMacOnly)
        request.header.ip = 0;
    const auto sealed = protocol::envelope::sealRequest(session->keys, session->ticket, sequence, request);
    if (!sealed) {
        result.problem = Problem{Failure::TooLong};
        return result;
    }
    bool sessionUnknown = false;
    std::optional<wire::Message> opened;
    const auto outcome =
        channel_.exchange(sealed->datagram, sealed->header, [&](const wire::Message& m, auto) {
            if (m.header.isError()) {
                // Unsealed, so possibly forged: it can only make the client log in again.
                sessionUnknown = sessionUnknown || m.u16(wire::Field::ErrorCode) ==
                                                       static_cast<uint16_t>(wire::ErrorCode::SessionUnknown);
                return sessionUnknown;
            }
            if (auto inner = protocol::envelope::openReply(session->keys, m, sequence)) {
                opened = std::move(inner);
                return true;
            }
            return false;
        });
    if (!outcome.answered()) {
        result.problem = Problem{Failure::NoAnswer};
    } else if (sessionUnknown && !opened) {
        result.problem = Problem{Failure::Refused, wire::ErrorCode::SessionUnknown};
    } else {
        keepToken(*session, *opened);
        result.reply = *opened;
        if (opened->u16(wire::Field::ErrorCode))
            result.problem = refusalIn(*opened);
    }
    return result;
}

// The first reply of a session carries a login token for the next logins; its key never leaves the
// token store.
void CameraSession::keepToken(const ClientSession& session, wire::Message& reply) {
    const wire::Bytes* token = reply.get(wire::Field::LoginToken);
    auto key = fixed<32>(reply, wire::Field::TokenKey);
    if (token && !token->empty() && key)
        channel_.memory().tokens->keep(session.camera, session.loginId, LoginToken(*token, *key));
    if (key)
        auth::wipe(*key);
    if (auto it = reply.fields.find(static_cast<uint16_t>(wire::Field::TokenKey)); it != reply.fields.end()) {
        auth::wipe(it->second);
        reply.fields.erase(it);
    }
}

CameraSession::Sealed CameraSession::sealed(wire::Op op, const wire::Message& fields, const QString& id,
                                            const QString& password, bool freshLogin) {
    std::optional<wire::Bytes> operation;
    if (isChanging(op)) {
        const auto id8 = auth::randomBytes<8>();
        operation = wire::Bytes(id8.begin(), id8.end());
    }
    // A camera that no longer knows the session (it restarted, or dropped it) is logged into again
    // once, and the same operation id goes out again.
    bool sent = false; // the last problem is the change's own, not a login's that failed before it
    auto send = [&] {
        Sealed result;
        for (int attempt = 0; attempt < 2; ++attempt) {
            sent = false;
            if (const auto problem = ensureSession(id, password, freshLogin || attempt > 0)) {
                result.problem = problem;
                return result;
            }
            sent = true;
            // SetNetwork repairs a camera that may be unreachable at its address: it goes by MAC
            // alone, except to a camera behind a router, which only a request naming its address reaches.
            const bool byMacOnly = op == wire::Op::SetNetwork && !channel_.reachedAtAddress(targetCamera());
            result = sendSealed(session_, op, fields, operation, byMacOnly);
            if (!isSessionUnknown(result.problem))
                break;
            channel_.memory().sessions.forget(session_);
        }
        return result;
    };
    Sealed result = send();
    // A change whose every try went unanswered may have been applied with its answer lost (set-item
    // 24 moves the camera at once): the camera is asked before anything is said. One it says it has
    // not applied is sent once more under the same operation id, so it can never run twice.
    for (int resent = 0; sent && operation && result.problem && result.problem->failure == Failure::NoAnswer;
         ++resent) {
        const std::optional<bool> applied = askApplied(*operation, id, password);
        if (!applied) {
            result.problem = Problem{Failure::Unconfirmed};
        } else if (*applied) {
            result = Sealed{};
        } else if (resent == 0) {
            result = send();
            continue;
        }
        break;
    }
    return result;
}

std::optional<bool> CameraSession::askApplied(const wire::Bytes& operation, const QString& id,
                                              const QString& password) {
    wire::Message query;
    query.set(wire::Field::OperationId, operation);
    // A camera that restarted meanwhile no longer knows the session, but still knows what it applied.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 && ensureSession(id, password, true))
            return std::nullopt;
        const Sealed asked = sendSealed(session_, wire::Op::QueryApplied, query, std::nullopt,
                                        !channel_.reachedAtAddress(targetCamera()));
        if (!asked.problem)
            return asked.reply.u8(wire::Field::Applied) == 1;
        if (!isSessionUnknown(asked.problem))
            return std::nullopt;
        channel_.memory().sessions.forget(session_);
    }
    return std::nullopt;
}

std::optional<Problem> CameraSession::change(wire::Op op, const wire::Message& fields) {
    if (const auto problem = channel_.unreachable(RequestChannel::Needs::UsableAddress))
        return problem;
    return sealedAsAccount(op, fields).problem;
}

// The new account's key is derived here, at the program's own cost (never below the camera's), and
// travels inside the session only; the cost goes with it.
std::optional<Problem> CameraSession::changeAccount(const QString& id, const QString& password) {
    if (const auto problem = channel_.unreachable(RequestChannel::Needs::UsableAddress))
        return problem;
    if (const auto problem = ensureSession(loginId_, password_, false))
        return problem;
    const auto salt = auth::randomBytes<16>();
    const auth::KdfParams cost = auth::programKdf(session_->kdf);
    const auto key = keys_.keyFor(password, salt, cost);
    if (!key)
        return Problem{Failure::CostlyLogin};
    wire::Message fields;
    fields.setText(wire::Field::Value, utf8(id));
    fields.set(wire::Field::Salt, wire::Bytes(salt.begin(), salt.end()));
    fields.setU32(wire::Field::KdfOps, cost.ops);
    fields.setU32(wire::Field::KdfMem, cost.mem);
    fields.set(wire::Field::NewKey, wire::Bytes(key->begin(), key->end()));
    return change(wire::Op::ChangeAccount, fields);
}

} // namespace lumen::camera

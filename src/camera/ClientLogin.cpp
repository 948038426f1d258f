// CameraClient's login and session (docs/protocol.md, "Login and session"): LoginStart learns the
// account's salt and cost, LoginExchange runs CPace as the initiator, and the camera's confirmation
// must hold before anything of the session is trusted. Every later request and reply is sealed;
// unsealed answers to a sealed request are hints at most (a session the camera no longer knows).
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "camera/MessageText.h"
#include "protocol/Cpace.h"
#include "protocol/Envelope.h"

namespace lumen::camera {

namespace {

constexpr std::size_t KeyCacheSize = 4;

bool isChanging(wire::Op op) {
    return op == wire::Op::SetItem || op == wire::Op::ChangeAccount || op == wire::Op::SetNetwork ||
           op == wire::Op::Restart;
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

std::optional<auth::Key> CameraClient::keyFor(const QString& password, const auth::Salt& salt,
                                              auth::KdfParams kdf) {
    for (const CachedKey& k : keys_)
        if (k.password == password && k.salt == salt && k.kdf == kdf)
            return k.key;
    const auto key = auth::deriveKey(utf8(password), salt, kdf);
    if (!key)
        return std::nullopt;
    if (keys_.size() == KeyCacheSize)
        keys_.erase(keys_.begin());
    keys_.push_back({password, salt, kdf, *key});
    return key;
}

CameraClient::Problem CameraClient::refusalIn(const wire::Message& reply) {
    const auto code = static_cast<wire::ErrorCode>(reply.u16(wire::Field::ErrorCode).value_or(0));
    if (code == wire::ErrorCode::UnsupportedVersion)
        return {Failure::OtherVersion, code, reply.u8(wire::Field::SupportedVersion).value_or(0)};
    return {Failure::Refused, code, reply.u32(wire::Field::RetryAfter).value_or(0)};
}

bool CameraClient::reachedAtAddress() const {
    return remoteIp_ && memory_->routes.interfaceFor(targetCamera(), *remoteIp_) == CameraRoutes::Routed;
}

wire::Mac CameraClient::targetCamera() const {
    return remoteMac_ ? *remoteMac_ : (session_ ? session_->camera : wire::Mac{});
}

std::optional<CameraClient::Problem> CameraClient::logIn(const QString& id, const QString& password) {
    if (!remoteMac_ && !remoteIp_)
        return Problem{remoteIpText_.isEmpty() ? Failure::NoMac : Failure::BadAddress};
    const std::string loginId = utf8(id);

    // Refusals before a session exists cannot be authenticated; one is believed only when no real
    // answer follows it within the wait.
    wire::Message start = newRequest(wire::Op::LoginStart);
    start.setText(wire::Field::LoginId, loginId);
    wire::padRequest(start);
    const Outcome started = exchange(start, true);
    if (!started.answered())
        return Problem{Failure::NoAnswer};
    if (started.reply->header.isError())
        return refusalIn(*started.reply);
    const wire::Mac camera = started.reply->header.mac;
    const auto salt = fixed<16>(*started.reply, wire::Field::Salt);
    const auth::KdfParams kdf{started.reply->u32(wire::Field::KdfOps).value_or(0),
                              started.reply->u32(wire::Field::KdfMem).value_or(0)};
    const auto info = fixed<10>(*started.reply, wire::Field::LoginInfo);
    if (!salt || isZeroMac(camera))
        return Problem{Failure::Refused, wire::ErrorCode::BadRequest};
    if (expectedLoginInfo_ && info && *info != *expectedLoginInfo_)
        return Problem{Failure::LoginInfoChanged};
    // The cost is the camera's to choose, between a floor and what this program will pay: the stored
    // key is what a thief of the camera's memory guesses against, and a cost above the bound could
    // stall the program.
    switch (auth::judgeKdf(kdf)) {
    case auth::KdfVerdict::TooWeak:
        return Problem{Failure::WeakLoginCost};
    case auth::KdfVerdict::TooCostly:
        return Problem{Failure::CostlyLogin};
    case auth::KdfVerdict::Acceptable:
        break;
    }
    const auto key = keyFor(password, *salt, kdf);
    if (!key)
        return Problem{Failure::CostlyLogin};

    const auto sid = auth::randomBytes<16>();
    protocol::cpace::CpaceParty party(protocol::cpace::Role::Initiator, *key, sid,
                                      protocol::cpace::channelIdentifier(bytesOf(loginId), camera));
    // Both steps of one login go under one request id: the camera's journal shows one login.
    wire::Message exchangeRequest = newRequest(wire::Op::LoginExchange);
    exchangeRequest.header.requestId = start.header.requestId;
    exchangeRequest.setText(wire::Field::LoginId, loginId);
    exchangeRequest.set(wire::Field::Sid, wire::Bytes(sid.begin(), sid.end()));
    exchangeRequest.set(wire::Field::Share, wire::Bytes(party.share().begin(), party.share().end()));
    // A token from an earlier login puts this guess on a budget no stranger can spend.
    if (const auto held = memory_->tokens->find(camera, loginId)) {
        exchangeRequest.set(wire::Field::LoginToken, held->token);
        const auto proof = auth::tokenProof(held->key, sid, party.share(), loginId);
        exchangeRequest.set(wire::Field::TokenProof, wire::Bytes(proof.begin(), proof.end()));
    }
    wire::padRequest(exchangeRequest);
    const auto exchangeDatagram = wire::encode(exchangeRequest);
    if (!exchangeDatagram)
        return Problem{Failure::TooLong};
    // Only the camera that named the salt can finish this exchange.
    const Outcome exchanged = exchange(
        *exchangeDatagram, exchangeRequest.header,
        [&](const wire::Message& m, auto) { return m.header.mac == camera; }, true);
    if (!exchanged.answered())
        return Problem{Failure::NoAnswer};
    if (exchanged.reply->header.isError())
        return refusalIn(*exchanged.reply);
    const auto share = fixed<32>(*exchanged.reply, wire::Field::Share);
    const auto confirmation = fixed<64>(*exchanged.reply, wire::Field::Confirmation);
    const wire::Bytes* ticket = exchanged.reply->get(wire::Field::Ticket);
    if (!share || !confirmation || !ticket)
        return Problem{Failure::Refused, wire::ErrorCode::BadRequest};
    // The camera proves it holds the account before the client trusts it with anything; a wrong
    // password and a camera that is not the real one look the same here, and both end the login.
    const auto isk = party.finish(*share);
    if (!isk || !party.peerConfirmed(*confirmation))
        return Problem{Failure::Refused, wire::ErrorCode::AuthFailed};

    auto session = std::make_shared<ClientSession>();
    session->camera = camera;
    session->loginId = loginId;
    session->kdf = kdf;
    session->ticket = *ticket;
    session->keys = protocol::sessionKeys(*isk);
    memory_->sessions.keep(id, password, session);
    session_ = std::move(session);
    return std::nullopt;
}

std::optional<CameraClient::Problem> CameraClient::ensureSession(const QString& id, const QString& password,
                                                                 bool freshLogin) {
    if (!freshLogin) {
        const wire::Mac camera = targetCamera();
        if (session_ && session_->camera == camera &&
            memory_->sessions.find(camera, id, password) == session_)
            return std::nullopt;
        if (!isZeroMac(camera))
            if (auto kept = memory_->sessions.find(camera, id, password)) {
                session_ = std::move(kept);
                return std::nullopt;
            }
    }
    return logIn(id, password);
}

CameraClient::Sealed CameraClient::sendSealed(const std::shared_ptr<ClientSession>& session, wire::Op op,
                                              const wire::Message& fields,
                                              const std::optional<wire::Bytes>& operation, bool byMacOnly) {
    Sealed result;
    const std::lock_guard inUse(session->inUse);
    const uint64_t sequence = session->nextSequence++;
    wire::Message request = newRequest(op);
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
    const Outcome outcome = exchange(sealed->datagram, sealed->header, [&](const wire::Message& m, auto) {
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
void CameraClient::keepToken(const ClientSession& session, wire::Message& reply) {
    const wire::Bytes* token = reply.get(wire::Field::LoginToken);
    auto key = fixed<32>(reply, wire::Field::TokenKey);
    if (token && !token->empty() && key)
        memory_->tokens->keep(session.camera, session.loginId, LoginToken(*token, *key));
    if (key)
        auth::wipe(*key);
    if (auto it = reply.fields.find(static_cast<uint16_t>(wire::Field::TokenKey)); it != reply.fields.end()) {
        auth::wipe(it->second);
        reply.fields.erase(it);
    }
}

CameraClient::Sealed CameraClient::sealed(wire::Op op, wire::Message fields, const QString& id,
                                          const QString& password, bool freshLogin) {
    std::optional<wire::Bytes> operation;
    if (isChanging(op)) {
        const auto id8 = auth::randomBytes<8>();
        operation = wire::Bytes(id8.begin(), id8.end());
    }
    Sealed result;
    // A camera that no longer knows the session (it restarted, or dropped it) is logged into again
    // once, and the same operation id goes out again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const auto problem = ensureSession(id, password, freshLogin || attempt > 0)) {
            result.problem = problem;
            return result;
        }
        // SetNetwork repairs a camera that may be unreachable at its address: it goes by MAC alone,
        // except to a camera behind a router, which only a request naming its address reaches.
        result =
            sendSealed(session_, op, fields, operation, op == wire::Op::SetNetwork && !reachedAtAddress());
        if (!result.problem || result.problem->code != wire::ErrorCode::SessionUnknown ||
            result.problem->failure != Failure::Refused)
            break;
        memory_->sessions.forget(session_);
    }
    if (result.problem && result.problem->failure == Failure::NoAnswer && operation) {
        // The change may have been applied with its answer lost (set-item 24 moves the camera at
        // once): ask the camera by its MAC alone before saying anything.
        const wire::Message query = [&] {
            wire::Message q;
            q.set(wire::Field::OperationId, *operation);
            return q;
        }();
        const Sealed asked =
            sendSealed(session_, wire::Op::QueryApplied, query, std::nullopt, !reachedAtAddress());
        if (!asked.problem && asked.reply.u8(wire::Field::Applied) == 1)
            result = Sealed{};
        else if (asked.problem)
            result.problem = Problem{Failure::Unconfirmed};
    }
    return result;
}

std::optional<CameraClient::Problem> CameraClient::changed(wire::Op op, wire::Message fields,
                                                           const QString&) {
    if (!remoteIpText_.isEmpty() && !remoteIp_)
        return Problem{Failure::BadAddress};
    return sealed(op, std::move(fields), loginId_, loginPassword_).problem;
}

} // namespace lumen::camera

// CameraSession's login (docs/protocol.md, "Login and session", steps 1-2): LoginStart, the key
// stretching at a cost the client accepts, and the CPace exchange whose confirmation must verify.
#include "camera/CameraSession.h"

#include "camera/Addresses.h"
#include "camera/MessageText.h"
#include "protocol/Cpace.h"

namespace lumen::camera {

namespace {

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

std::optional<Problem> CameraSession::logIn(const QString& id, const QString& password) {
    if (const auto problem = channel_.unreachable(RequestChannel::Needs::SomeTarget))
        return problem;
    const std::string loginId = utf8(id);
    wire::Message start = channel_.newRequest(wire::Op::LoginStart);
    Started started;
    if (const auto problem = startLogin(loginId, start, started))
        return problem;
    const auto key = keys_.keyFor(password, started.salt, started.kdf);
    if (!key)
        return Problem{Failure::CostlyLogin};
    std::shared_ptr<ClientSession> session;
    if (const auto problem = exchangeShares(start, loginId, *key, started, session))
        return problem;
    channel_.memory().sessions.keep(id, password, session);
    session_ = std::move(session);
    return std::nullopt;
}

std::optional<Problem> CameraSession::startLogin(const std::string& loginId, wire::Message& start,
                                                 Started& started) {
    // Refusals before a session exists cannot be authenticated; one is believed only when no real
    // answer follows it within the wait.
    start.setText(wire::Field::LoginId, loginId);
    wire::padRequest(start);
    const RequestChannel::Outcome outcome = channel_.exchange(start, true);
    if (!outcome.answered())
        return Problem{Failure::NoAnswer};
    const wire::Message& reply = *outcome.reply;
    if (reply.header.isError())
        return refusalIn(reply);
    const auto salt = fixed<16>(reply, wire::Field::Salt);
    const auto info = fixed<10>(reply, wire::Field::LoginInfo);
    started.camera = reply.header.mac;
    started.kdf = {reply.u32(wire::Field::KdfOps).value_or(0), reply.u32(wire::Field::KdfMem).value_or(0)};
    if (!salt || isZeroMac(started.camera))
        return Problem{Failure::Refused, wire::ErrorCode::BadRequest};
    started.salt = *salt;
    if (expectedLoginInfo_ && info && *info != *expectedLoginInfo_)
        return Problem{Failure::LoginInfoChanged};
    // The cost is the camera's to choose, between a floor and what this program will pay: the stored
    // key is what a thief of the camera's memory guesses against, and a cost above the bound could
    // stall the program.
    switch (auth::judgeKdf(started.kdf)) {
    case auth::KdfVerdict::TooWeak:
        return Problem{Failure::WeakLoginCost};
    case auth::KdfVerdict::TooCostly:
        return Problem{Failure::CostlyLogin};
    case auth::KdfVerdict::Acceptable:
        break;
    }
    return std::nullopt;
}

std::optional<Problem> CameraSession::exchangeShares(const wire::Message& start, const std::string& loginId,
                                                     const auth::Key& key, const Started& started,
                                                     std::shared_ptr<ClientSession>& session) {
    const auto sid = auth::randomBytes<16>();
    protocol::cpace::CpaceParty party(protocol::cpace::Role::Initiator, key, sid,
                                      protocol::cpace::channelIdentifier(bytesOf(loginId), started.camera));
    // Both steps of one login go under one request id: the camera's journal shows one login.
    wire::Message request = channel_.newRequest(wire::Op::LoginExchange);
    request.header.requestId = start.header.requestId;
    request.setText(wire::Field::LoginId, loginId);
    request.set(wire::Field::Sid, wire::Bytes(sid.begin(), sid.end()));
    request.set(wire::Field::Share, wire::Bytes(party.share().begin(), party.share().end()));
    // A token from an earlier login puts this guess on a budget no stranger can spend.
    if (const auto held = channel_.memory().tokens->find(started.camera, loginId)) {
        request.set(wire::Field::LoginToken, held->token);
        const auto proof = auth::tokenProof(held->key, sid, party.share(), loginId);
        request.set(wire::Field::TokenProof, wire::Bytes(proof.begin(), proof.end()));
    }
    wire::padRequest(request);
    const auto datagram = wire::encode(request);
    if (!datagram)
        return Problem{Failure::TooLong};
    // Only the camera that named the salt can finish this exchange.
    const RequestChannel::Outcome outcome = channel_.exchange(
        *datagram, request.header,
        [&](const wire::Message& m, auto) { return m.header.mac == started.camera; }, true);
    if (!outcome.answered())
        return Problem{Failure::NoAnswer};
    const wire::Message& reply = *outcome.reply;
    if (reply.header.isError())
        return refusalIn(reply);
    const auto share = fixed<32>(reply, wire::Field::Share);
    const auto confirmation = fixed<64>(reply, wire::Field::Confirmation);
    const wire::Bytes* ticket = reply.get(wire::Field::Ticket);
    if (!share || !confirmation || !ticket)
        return Problem{Failure::Refused, wire::ErrorCode::BadRequest};
    // The camera proves it holds the account before the client trusts it with anything; a wrong
    // password and a camera that is not the real one look the same here, and both end the login.
    const auto isk = party.finish(*share);
    if (!isk || !party.peerConfirmed(*confirmation))
        return Problem{Failure::Refused, wire::ErrorCode::AuthFailed};
    session = std::make_shared<ClientSession>();
    session->camera = started.camera;
    session->loginId = loginId;
    session->kdf = started.kdf;
    session->ticket = *ticket;
    session->keys = protocol::sessionKeys(*isk);
    return std::nullopt;
}

} // namespace lumen::camera

// A simulated camera's logins and sessions: LoginStart names the account's salt and cost, LoginExchange
// is the CPace responder, and sealed requests are opened, applied and answered sealed.
#include "JournalText.h"
#include "SimCamera.h"
#include "camera/CameraItems.h"

#include <algorithm>
#include <array>
#include <sodium.h>

namespace lumen::sim {

namespace wire = protocol::wire;
namespace auth = protocol::auth;
using wire::Field;

namespace {

// Operation ids are remembered at least as long as a session ticket lives, restarts included, so that
// no change sent again under its id (after a forged SessionUnknown, say) runs twice.
constexpr auto AppliedKeptFor = std::chrono::minutes(15);
constexpr std::size_t AppliedKept = 1024;

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

bool isChanging(wire::Op op) {
    return op == wire::Op::SetItem || op == wire::Op::ChangeAccount || op == wire::Op::SetNetwork ||
           op == wire::Op::Restart;
}

} // namespace

// An unknown login id gets a salt that looks like an account's, and stays the same for that id, so
// that the answer does not tell which ids exist: it shares the account salt's first eight bytes (which
// discovery's login info shows), the rest derived from the id and a secret of the camera's.
auth::Salt SimCamera::saltFor(const std::string& loginId) const {
    if (loginId == utf8(account_.id))
        return account_.salt;
    auth::Salt salt = account_.salt;
    std::array<uint8_t, 8> tail;
    crypto_generichash(tail.data(), tail.size(), reinterpret_cast<const uint8_t*>(loginId.data()),
                       loginId.size(), decoySecret_.data(), decoySecret_.size());
    std::copy(tail.begin(), tail.end(), salt.begin() + 8);
    return salt;
}

// LoginStart costs the camera a hash and reveals nothing, so it is answered alike for every id and
// every source; the guesses are counted where they are made, in the exchange.
SimCamera::Result SimCamera::loginStart(const wire::Message& request, uint32_t, Clock::time_point) {
    Result result;
    const auto id = request.text(Field::LoginId);
    if (!id) {
        result.reply = encodeError(request, ErrorCode::BadRequest);
        return result;
    }
    startDerivingKey();
    wire::Message reply = replyTo(request);
    const auth::Salt salt = saltFor(*id);
    reply.set(Field::Salt, wire::Bytes(salt.begin(), salt.end()));
    reply.setU32(Field::KdfOps, account_.kdf.ops);
    reply.setU32(Field::KdfMem, account_.kdf.mem);
    const auto info = loginInfo();
    reply.set(Field::LoginInfo, wire::Bytes(info.begin(), info.end()));
    result.reply = wire::encode(reply);
    return result;
}

SimCamera::Result SimCamera::loginExchange(const wire::Message& request, uint32_t source,
                                           Clock::time_point now) {
    Result result;
    const auto id = request.text(Field::LoginId);
    const wire::Bytes* sid = request.get(Field::Sid);
    const wire::Bytes* share = request.get(Field::Share);
    result.journal = journalFor(request);
    if (!id || !sid || sid->size() != 16 || !share || share->size() != 32) {
        result.reply = encodeError(request, ErrorCode::BadRequest);
        return result;
    }
    const bool account = *id == utf8(account_.id);
    const LoginBudgets::Payer payer = sessions_.payerOf(request, source, account);
    if (const auto wait = sessions_.refusal(payer, *sid, now)) {
        result.reply = encodeError(request, ErrorCode::LockedOut, *wait);
        return result;
    }
    // An unknown id is answered with a key nobody knows, exactly as a known one: the client learns
    // only that its login failed.
    auth::Key key;
    if (account)
        key = accountKey();
    else
        crypto_generichash(key.data(), key.size(), sid->data(), sid->size(), decoySecret_.data(),
                           decoySecret_.size());
    protocol::cpace::Element clientShare;
    std::copy(share->begin(), share->end(), clientShare.begin());
    const auto answer =
        sessions_.respond(key, config_.mac, payer, *sid, clientShare, request.header.requestId, now);
    auth::wipe(key);
    if (!answer) {
        result.reply = encodeError(request, ErrorCode::BadRequest);
        return result;
    }
    wire::Message reply = replyTo(request);
    reply.set(Field::Share, wire::Bytes(answer->share.begin(), answer->share.end()));
    reply.set(Field::Confirmation, wire::Bytes(answer->confirmation.begin(), answer->confirmation.end()));
    reply.set(Field::Ticket, answer->ticket);
    result.reply = wire::encode(reply);
    return result;
}

bool SimCamera::wasApplied(const wire::Bytes& operation, Clock::time_point now) {
    std::erase_if(applied_, [&](const AppliedOperation& a) { return now - a.at > AppliedKeptFor; });
    return std::any_of(applied_.begin(), applied_.end(),
                       [&](const AppliedOperation& a) { return a.id == operation; });
}

SimCamera::Result SimCamera::secure(const wire::Message& request, uint32_t source, Clock::time_point now) {
    Result result;
    const CameraSessions::Opened opened = sessions_.open(request, source, now);
    using Kind = CameraSessions::Opened::Kind;
    switch (opened.kind) {
    case Kind::Unknown:
        result.reply = encodeError(request, ErrorCode::SessionUnknown);
        return result;
    case Kind::Malformed:
    case Kind::Replayed:
        return result; // not from the session's client, or an old datagram: no answer at all
    case Kind::Repeated:
        result.reply = opened.cached;
        result.sealed = true;
        result.capped = opened.fromElsewhere;
        result.authenticated = true;
        return result;
    case Kind::Fresh:
        break;
    }
    const wire::Message& inner = opened.inner;
    const wire::Op op = inner.header.op;
    result.authenticated = true;
    if (opened.firstOfSession)
        result.confirmedLogin = opened.loginRequestId;
    result.sealed = true;
    // The confirmation that opens a CheckLogin's session was journaled with the exchange.
    if (op != wire::Op::CheckLogin)
        result.journal = journalOp(inner);

    wire::Message reply = replyTo(request);
    auto refuse = [&](ErrorCode code) {
        reply.header.flags |= wire::FlagError;
        reply.setU16(Field::ErrorCode, static_cast<uint16_t>(code));
    };
    bool restartNow = false;
    const wire::Bytes* operation = inner.get(Field::OperationId);
    if (op == wire::Op::GetItem) {
        const auto item = inner.u32(Field::Item);
        const auto it = item ? items_.find(static_cast<int>(*item)) : items_.end();
        if (it == items_.end())
            refuse(item ? ErrorCode::UnknownItem : ErrorCode::BadRequest);
        else
            reply.setText(Field::Value, utf8(it->second));
    } else if (op == wire::Op::QueryApplied) {
        reply.setU8(Field::Applied, operation && wasApplied(*operation, now) ? 1 : 0);
    } else if (op == wire::Op::FirmwareOffer || op == wire::Op::FirmwareStatus ||
               op == wire::Op::FirmwareConfirm) {
        firmwareRequest(inner, reply, now);
    } else if (op != wire::Op::CheckLogin) {
        if (isChanging(op) && (!operation || operation->size() != 8)) {
            refuse(ErrorCode::BadRequest);
        } else if (isChanging(op) && wasApplied(*operation, now)) {
            result.alreadyApplied = true; // answered as the first time: it was applied
        } else if (const auto refused = apply(inner, restartNow)) {
            refuse(*refused);
            restartNow = false;
        } else if (isChanging(op)) {
            // Only the address and a restart take effect at once; the rest waits for the restart.
            const bool atOnce =
                restartNow ||
                (op == wire::Op::SetItem && inner.u32(Field::Item) == uint32_t(camera::items::SetIPAddress));
            applied_.push_back({*operation, now, !atOnce});
            if (applied_.size() > AppliedKept)
                applied_.pop_front();
        }
    }
    result.reply = sessions_.sealReply(opened, reply);
    if (restartNow)
        restart(now);
    return result;
}

std::optional<QString> SimCamera::journalFor(const wire::Message& request) const {
    switch (request.header.op) {
    case wire::Op::LoginStart:
    case wire::Op::LoginExchange:
        return QStringLiteral("CheckLogin ") +
               QString::fromStdString(request.text(Field::LoginId).value_or(""));
    case wire::Op::Secure: {
        const auto inner = sessions_.peek(request);
        if (!inner || inner->header.op == wire::Op::CheckLogin)
            return std::nullopt;
        return journalOp(*inner);
    }
    default:
        return journalOp(request);
    }
}

} // namespace lumen::sim

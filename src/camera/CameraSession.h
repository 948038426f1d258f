#pragma once
// A CameraClient's login and session with the camera its channel targets (docs/protocol.md, "Login
// and session"): LoginStart learns the account's salt and cost, LoginExchange runs CPace as the
// initiator, and the camera's confirmation must hold before anything of the session is trusted.
// Every later request and reply goes sealed in the session's envelope; sessions are shared through
// the program's ClientMemory. Blocks its caller; not thread-safe (one per client).

#include "camera/KeyCache.h"
#include "camera/RequestChannel.h"

#include <memory>

namespace lumen::camera {

class CameraSession {
public:
    explicit CameraSession(RequestChannel& channel) : channel_(channel) {}

    // The account later requests log in with (LoginID, LoginPassword, a CheckLogin that succeeded).
    void setLoginId(const QString& id) { loginId_ = id; }
    void setPassword(const QString& password) { password_ = password; }
    bool hasAccount() const { return !loginId_.isEmpty(); }
    // The login info a search showed; a login fails when the camera's differs (nothing: no check).
    void expectLoginInfo(std::optional<auth::LoginInfo> info) { expectedLoginInfo_ = info; }

    // One request of a session, sealed: its reply's inner fields, or the problem. Logs in first when
    // there is no session for this camera and account, or when `freshLogin`.
    struct Sealed {
        std::optional<Problem> problem;
        wire::Message reply; // inner fields of the camera's answer
    };
    Sealed sealed(wire::Op op, const wire::Message& fields, const QString& id, const QString& password,
                  bool freshLogin = false);
    // The same in the session of the account set here.
    Sealed sealedAsAccount(wire::Op op, const wire::Message& fields) {
        return sealed(op, fields, loginId_, password_);
    }
    // A changing operation in the session of the account set here; nothing when the camera took it.
    std::optional<Problem> change(wire::Op op, const wire::Message& fields);
    // A new administrator account, its key derived here at the program's cost.
    std::optional<Problem> changeAccount(const QString& id, const QString& password);
    // The camera requests go to: RemoteMAC, or the one the session is with.
    wire::Mac camera() const { return targetCamera(); }

private:
    // What LoginStart told of the account.
    struct Started {
        wire::Mac camera;
        auth::Salt salt;
        auth::KdfParams kdf;
    };
    std::optional<Problem> logIn(const QString& id, const QString& password);
    std::optional<Problem> startLogin(const std::string& loginId, wire::Message& start, Started& started);
    std::optional<Problem> exchangeShares(const wire::Message& start, const std::string& loginId,
                                          const auth::Key& key, const Started& started,
                                          std::shared_ptr<ClientSession>& session);
    // Makes session_ a session for this camera and account: the store's, or a new login.
    std::optional<Problem> ensureSession(const QString& id, const QString& password, bool freshLogin);
    Sealed sendSealed(const std::shared_ptr<ClientSession>& session, wire::Op op, const wire::Message& fields,
                      const std::optional<wire::Bytes>& operation, bool byMacOnly);
    // After a change went unanswered: whether the camera applied it after all.
    // Whether the camera applied this operation; nothing when it does not say.
    std::optional<bool> askApplied(const wire::Bytes& operation, const QString& id, const QString& password);
    void keepToken(const ClientSession& session, wire::Message& reply);
    wire::Mac targetCamera() const;

    RequestChannel& channel_;
    std::shared_ptr<ClientSession> session_; // the one this client used last
    QString loginId_, password_;
    std::optional<auth::LoginInfo> expectedLoginInfo_;
    KeyCache keys_;
};

// The problem a camera's refusal (unsealed, or inside a sealed reply) stands for.
Problem refusalIn(const wire::Message& reply);

} // namespace lumen::camera

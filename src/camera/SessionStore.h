#pragma once
// The sessions a program's clients have opened, by camera, login id and password, so that a client
// made later for the same camera and account (the confirmation page after the account page) goes on
// in the session instead of logging in again. Every member is thread-safe. Clients on several
// threads may share a session: each request of it holds `inUse` from taking its sequence number to
// its answer, so the numbers reach the camera in order (the camera refuses an older one as a replay).

#include "camera/CameraRoutes.h"
#include "camera/LoginTokens.h"
#include "camera/ProtocolNames.h"
#include "protocol/SessionCrypto.h"

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace lumen::camera {

struct ClientSession {
    wire::Mac camera{};
    std::string loginId;
    auth::KdfParams kdf; // the camera's key-stretching cost, for a new account's key
    wire::Bytes ticket;
    protocol::SessionKeys keys;
    std::atomic<uint64_t> nextSequence{1};
    std::mutex inUse;
    ~ClientSession() {
        auth::wipe(keys.toCamera);
        auth::wipe(keys.toClient);
    }
};

class SessionStore {
public:
    std::shared_ptr<ClientSession> find(const wire::Mac& camera, const QString& id,
                                        const QString& password) const {
        std::lock_guard lock(mutex_);
        const auto it = sessions_.find({camera, id, password});
        return it == sessions_.end() ? nullptr : it->second;
    }
    void keep(const QString& id, const QString& password, std::shared_ptr<ClientSession> session) {
        std::lock_guard lock(mutex_);
        sessions_[{session->camera, id, password}] = std::move(session);
    }
    void forget(const std::shared_ptr<ClientSession>& session) {
        std::lock_guard lock(mutex_);
        std::erase_if(sessions_, [&](const auto& entry) { return entry.second == session; });
    }

private:
    mutable std::mutex mutex_;
    std::map<std::tuple<wire::Mac, QString, QString>, std::shared_ptr<ClientSession>> sessions_;
};

// What the clients of one program share: where each camera answered, the sessions they opened, and
// the login tokens the cameras gave them.
struct ClientMemory {
    CameraRoutes routes;
    SessionStore sessions;
    std::shared_ptr<LoginTokens> tokens = std::make_shared<LoginTokens>();
};

} // namespace lumen::camera

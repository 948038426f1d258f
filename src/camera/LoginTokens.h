#pragma once
// The login tokens cameras gave this program, by camera and login id. A camera gives one, inside a
// session, to a client that proved the password; the client shows it in its next logins, whose guesses
// are then charged to a budget of the token's own, so that a stranger spending the account's budget
// (from any address, the administrator's included) cannot lock this program out. A token holds no
// password and grants nothing but that budget. Every member is thread-safe.
//
//   auto tokens = std::make_shared<LoginTokens>();
//   tokens->persist(load, save);            // optional: tokens outlive the run (the settings file)
//   clientFactory(settings, choice, tokens);

#include "camera/ProtocolNames.h"

#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace lumen::camera {

struct LoginToken {
    wire::Bytes token; // sealed by the camera, opaque here
    auth::Key key{};   // proves in each exchange that the token is shown by the client it was given to
    ~LoginToken() { auth::wipe(key); }
    LoginToken() = default;
    LoginToken(wire::Bytes t, const auth::Key& k) : token(std::move(t)), key(k) {}
    LoginToken(const LoginToken&) = default;
    LoginToken& operator=(const LoginToken&) = default;
};

class LoginTokens {
public:
    // Where tokens are kept between runs, under a key naming the camera and login id; a load that
    // finds nothing returns nothing.
    using Load = std::function<std::optional<LoginToken>(const QString& key)>;
    using Save = std::function<void(const QString& key, const LoginToken& token)>;
    void persist(Load load, Save save);

    std::optional<LoginToken> find(const wire::Mac& camera, const std::string& loginId);
    void keep(const wire::Mac& camera, const std::string& loginId, const LoginToken& token);

    // "loginTokens/00055D010203-61646D696E": the camera's MAC and the login id's UTF-8 bytes, in hex.
    static QString storageKey(const wire::Mac& camera, const std::string& loginId);
    // The stored form of a token ("TOKEN:KEY", both base64) and back; nothing when malformed.
    static QString toText(const LoginToken& token);
    static std::optional<LoginToken> fromText(const QString& text);

private:
    std::mutex mutex_;
    Load load_;
    Save save_;
    std::map<std::pair<wire::Mac, std::string>, std::optional<LoginToken>> tokens_; // nullopt: none stored
};

} // namespace lumen::camera

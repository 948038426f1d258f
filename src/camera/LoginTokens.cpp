/*
 * Caches login tokens in memory by camera and login id. The installed load function is asked only
 * on a key's first lookup, and each kept token is handed to the save function. persist empties the
 * cache, so tokens kept before it are forgotten and later finds go to the new load. The static
 * helpers turn keys and tokens into the text stored between runs.
 */
#include "camera/LoginTokens.h"

#include <QByteArray>
#include <QStringList>

namespace lumen::camera {

namespace {

QByteArray asBytes(std::span<const uint8_t> data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

} // namespace

void LoginTokens::persist(Load load, Save save) {
    std::lock_guard lock(mutex_);
    load_ = std::move(load);
    save_ = std::move(save);
    tokens_.clear();
}

std::optional<LoginToken> LoginTokens::find(const wire::Mac& camera, const std::string& loginId) {
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(camera, loginId);
    if (const auto it = tokens_.find(key); it != tokens_.end())
        return it->second;
    // A miss is cached as nullopt too, so load runs at most once per key until persist clears the
    // cache. A later keep overwrites that entry.
    std::optional<LoginToken> loaded = load_ ? load_(storageKey(camera, loginId)) : std::nullopt;
    tokens_[key] = loaded;
    return loaded;
}

void LoginTokens::keep(const wire::Mac& camera, const std::string& loginId, const LoginToken& token) {
    std::lock_guard lock(mutex_);
    tokens_[std::make_pair(camera, loginId)] = token;
    if (save_)
        save_(storageKey(camera, loginId), token);
}

QString LoginTokens::storageKey(const wire::Mac& camera, const std::string& loginId) {
    return QStringLiteral("loginTokens/%1-%2")
        .arg(QString::fromLatin1(asBytes(camera).toHex().toUpper()),
             QString::fromLatin1(QByteArray::fromStdString(loginId).toHex().toUpper()));
}

QString LoginTokens::toText(const LoginToken& token) {
    return QString::fromLatin1(asBytes(token.token).toBase64() + ':' + asBytes(token.key).toBase64());
}

std::optional<LoginToken> LoginTokens::fromText(const QString& text) {
    // Base64 never contains a colon, so a well-formed text splits into exactly two parts. "a:b:c"
    // or a text with no colon is rejected.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto decode = [](const QString& part) {
        return QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto token = decode(parts[0]);
    const auto key = decode(parts[1]);
    // The token must decode to at least one byte and the key to exactly auth::Key's size, so the
    // copy into k below fits exactly.
    if (!token || !key || token.decoded.isEmpty() ||
        key.decoded.size() != static_cast<qsizetype>(auth::Key{}.size()))
        return std::nullopt;
    auth::Key k;
    std::copy(key.decoded.begin(), key.decoded.end(), k.begin());
    return LoginToken(wire::Bytes(token.decoded.begin(), token.decoded.end()), k);
}

} // namespace lumen::camera

/*
 * Keeps up to four derived keys and drops the oldest-inserted one when full. Cache hits do not
 * change this order.
 */
#include "camera/KeyCache.h"

#include "camera/MessageText.h"

namespace lumen::camera {

namespace {

constexpr std::size_t KeyCacheSize = 4;

} // namespace

// The password's UTF-16 buffer is wiped as size × sizeof(QChar) bytes.
KeyCache::CachedKey::~CachedKey() {
    auth::wipe(key);
    if (!password.isEmpty())
        auth::wipe(password.data(), static_cast<std::size_t>(password.size()) * sizeof(QChar));
}

std::optional<auth::Key> KeyCache::keyFor(const QString& password, const auth::Salt& salt,
                                          auth::KdfParams kdf) {
    for (const CachedKey& k : keys_)
        if (k.password == password && k.salt == salt && k.kdf == kdf)
            return k.key;
    const auto key = auth::deriveKey(utf8(password), salt, kdf);
    // A failed derivation is not cached, so the next call tries it again.
    if (!key)
        return std::nullopt;
    if (keys_.size() == KeyCacheSize)
        keys_.erase(keys_.begin());
    keys_.push_back({password, salt, kdf, *key});
    return key;
}

} // namespace lumen::camera

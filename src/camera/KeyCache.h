#pragma once
// The Argon2id keys a client derived, by password, salt and cost: key stretching is slow by design, so a
// client derives each key once. Holds a few; wipes a key and its password when it drops them. Not
// thread-safe (one per client).

#include "camera/ProtocolNames.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumen::camera {

class KeyCache {
public:
    // The key for this password, salt and cost, derived now unless cached; nothing when it cannot be
    // derived at that cost.
    std::optional<auth::Key> keyFor(const QString& password, const auth::Salt& salt, auth::KdfParams kdf);

private:
    struct CachedKey {
        QString password;
        auth::Salt salt;
        auth::KdfParams kdf;
        auth::Key key;
        ~CachedKey();
    };
    std::vector<CachedKey> keys_;
};

} // namespace lumen::camera

#pragma once
// The public keys whose signatures this program trusts: the maker's, built in, and any an installer
// adds in the settings file (key firmware/trustedKeys: a list of public keys in base64 or hex). A
// public key is no secret; whoever may change the settings file may already change the program.
//   const SettingsKeys found = trustedKeysFromSettings(store.value(TrustedKeysSetting));
//   for (const QString& problem : found.problems) report(problem); // each bad entry, never skipped
//   checkSignature(header, found.keys);

#include "firmware/ImageFormat.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace lumen::firmware {

inline const QString TrustedKeysSetting = QStringLiteral("firmware/trustedKeys");
inline const QString MakerKeyName = QStringLiteral("maker");

struct TrustedKey {
    QString name; // "maker", or "settings key N" (N counts the setting's entries from 1)
    PublicKey key;
};

class TrustedKeys {
public:
    // The maker's key alone.
    static TrustedKeys makerOnly();
    // No key at all (tests and tools that name every key themselves).
    TrustedKeys() = default;

    void add(const QString& name, const PublicKey& key);
    // The trusted key equal to `key`, or nullptr.
    const TrustedKey* find(const PublicKey& key) const;
    const std::vector<TrustedKey>& keys() const { return keys_; }

private:
    std::vector<TrustedKey> keys_;
};

struct SettingsKeys {
    TrustedKeys keys;     // the maker's, then each valid entry of the setting
    QStringList problems; // one sentence per entry that is not a public key, saying what to do
};

// `stored` is the setting's value: invalid (not set), one text, or a list of texts.
SettingsKeys trustedKeysFromSettings(const QVariant& stored);

} // namespace lumen::firmware

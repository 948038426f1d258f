/*
 * Builds the list of trusted signing keys. makerOnly parses the built-in maker key.
 * trustedKeysFromSettings then appends each valid entry of the setting and collects one sentence
 * for each invalid entry. find scans in insertion order and returns the first equal key.
 */
#include "firmware/TrustedKeys.h"

#include "firmware/Keys.h"
#include "firmware/MakerKey.h"
#include "firmware/Text.h"

namespace lumen::firmware {

TrustedKeys TrustedKeys::makerOnly() {
    TrustedKeys keys;
    const auto maker = parsePublicKey(QString::fromLatin1(MakerPublicKey));
    // The constant is checked by the tests; a broken one must not leave the program trusting nothing
    // unnoticed.
    if (!maker)
        throw std::logic_error("the built-in maker key is not a public key");
    keys.add(MakerKeyName, *maker);
    return keys;
}

void TrustedKeys::add(const QString& name, const PublicKey& key) {
    // Duplicates are not rejected. find returns the first match, so a settings entry equal to the
    // maker key is still named maker.
    keys_.push_back({name, key});
}

const TrustedKey* TrustedKeys::find(const PublicKey& key) const {
    for (const TrustedKey& trusted : keys_)
        if (trusted.key == key)
            return &trusted;
    return nullptr;
}

SettingsKeys trustedKeysFromSettings(const QVariant& stored) {
    SettingsKeys found{TrustedKeys::makerOnly(), {}};
    // An absent setting trusts the maker key alone, with no problems.
    if (!stored.isValid())
        return found;
    // "trustedKeys=" names no key; QSettings reads it as one empty text.
    if (stored.typeId() == QMetaType::QString && stored.toString().trimmed().isEmpty())
        return found;
    // A single text becomes a one-entry list, so one key need not be written as a list.
    const QStringList entries = stored.toStringList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Names count every entry, valid or not: with entries a, a bad one and c, the key from c
        // is still "settings key 3".
        const QString name = tr("settings key %1").arg(i + 1);
        if (const auto key = parsePublicKey(entries[i]))
            found.keys.add(name, *key);
        else
            found.problems << tr("The setting %1, entry %2 (\"%3\"), is not an Ed25519 public key in base64 "
                                 "or hex; images signed with it are not trusted. Correct it in the settings "
                                 "file, or remove it.")
                                  .arg(TrustedKeysSetting)
                                  .arg(i + 1)
                                  .arg(entries[i]);
    }
    return found;
}

} // namespace lumen::firmware

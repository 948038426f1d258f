/*
 * Writes a camera's settings as indented JSON. `splitValues` sorts each value into plain or secret
 * by its `SettingInfo`. Plain values go under "settings". When `include` is set, the secret values
 * are sealed under the passphrase with associated data built from that same plain object, which is
 * what the reader rebuilds. When `include` is not set, the secret values are dropped.
 * `saveSettingsFile` only adds handing the bytes to `saveFile`.
 */
#include "tasks/SettingsFile.h"

#include "firmware/FirmwareError.h"
#include "tasks/Csv.h"
#include "tasks/SettingsFileFormat.h"
#include "tasks/Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sodium.h>

#include <stdexcept>

namespace lumen::tasks {

namespace {

namespace file = settingsfile;

// The two JSON objects a settings file is built from: one written in the open, one sealed.
struct SplitValues {
    QJsonObject plain;
    QJsonObject secret;
};

// Each value goes to the object its setting's `secret` flag picks; unknown names throw.
SplitValues splitValues(const CameraSettings& settings) {
    SplitValues split;
    for (const auto& [name, value] : settings.values) {
        const SettingInfo* info = findSetting(name);
        if (!info)
            throw std::invalid_argument("settings file: unknown setting name " + name.toStdString());
        (info->secret ? split.secret : split.plain).insert(name, value);
    }
    return split;
}

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// The sealed keys as the file's "secrets" entry; error set when they could not be sealed.
QJsonObject sealedEntry(const QJsonObject& secrets, const SecretsChoice& choice, const QByteArray& associated,
                        QString& error) {
    // The secret values are serialised compactly and the buffer is wiped after sealing, whether
    // the seal succeeded or failed.
    QByteArray plaintext = QJsonDocument(secrets).toJson(QJsonDocument::Compact);
    const std::optional<SealedSecrets> sealed =
        sealSecrets(plaintext, choice.passphrase, associated, choice.limits, error);
    sodium_memzero(plaintext.data(), static_cast<size_t>(plaintext.size()));
    // On failure an empty object is returned and `error` holds the sentence. The caller tests
    // `error`, not the object.
    if (!sealed)
        return {};
    return QJsonObject{{QLatin1String(file::Kdf), QLatin1String(file::Argon2id)},
                       {QLatin1String(file::Opslimit), static_cast<qint64>(sealed->limits.opslimit)},
                       {QLatin1String(file::Memlimit), static_cast<qint64>(sealed->limits.memlimit)},
                       {QLatin1String(file::Salt), base64(sealed->salt)},
                       {QLatin1String(file::Nonce), base64(sealed->nonce)},
                       {QLatin1String(file::Ciphertext), base64(sealed->ciphertext)}};
}

} // namespace

SettingsText settingsFileText(const CameraSettings& settings, const SecretsChoice& secrets) {
    // This is checked before anything else, so an empty passphrase never reaches sealing.
    if (secrets.include && secrets.passphrase.isEmpty())
        return {{},
                tr("A passphrase is needed to save the wireless keys. Enter one, or save without the keys.")};
    const SplitValues split = splitValues(settings);
    // A valid saving time already in the settings (e.g. read from a file) is kept; otherwise the
    // current UTC time is used. Either way it is written in UTC ISO form.
    const QDateTime saved = settings.saved.isValid() ? settings.saved : QDateTime::currentDateTimeUtc();
    QJsonObject root{{QLatin1String(file::Format), SettingsFormat},
                     {QLatin1String(file::Model), settings.model},
                     {QLatin1String(file::Mac), settings.mac},
                     {QLatin1String(file::Saved), saved.toUTC().toString(Qt::ISODate)},
                     {QLatin1String(file::Settings), split.plain}};
    if (secrets.include) {
        QString error;
        try {
            // The same `split.plain` object goes into both the file and the associated data, so
            // the reader's rebuilt bytes match.
            const QByteArray associated =
                file::associatedData(SettingsFormat, settings.model, settings.mac, split.plain);
            root.insert(QLatin1String(file::Secrets), sealedEntry(split.secret, secrets, associated, error));
        } catch (const firmware::FirmwareError& failure) {
            error = failure.description();
        }
        // On a sealing error no text is returned, so a file is never written without the keys that
        // were asked for.
        if (!error.isEmpty())
            return {{}, error};
    }
    return {QJsonDocument(root).toJson(QJsonDocument::Indented), {}};
}

QString saveSettingsFile(const QString& path, const CameraSettings& settings, const SecretsChoice& secrets) {
    const SettingsText made = settingsFileText(settings, secrets);
    if (!made.error.isEmpty())
        return made.error;
    // Nothing is written when the text could not be made.
    return saveFile(path, made.text);
}

} // namespace lumen::tasks

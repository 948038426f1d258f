/*
 * Parses a settings file's JSON and checks it, stopping at the first refusal. The entries are
 * checked in order: format number, header, plain settings, their addresses, then the optional
 * sealed keys. Each step fills the shared `CameraSettings` and returns a `Check`; the first
 * `Refusal` carries its `ReadProblem` and user sentence out to `readSettingsText`. Key stretching
 * only happens after everything else has passed and a passphrase is present, so a malformed file
 * is refused without that cost. The sealed keys are opened against associated data rebuilt from
 * the plain part.
 */
#include "tasks/SettingsFile.h"

#include "camera/Addresses.h"
#include "firmware/FirmwareError.h"
#include "tasks/SettingValueRules.h"
#include "tasks/SettingsFileFormat.h"
#include "tasks/Text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <sodium.h>

#include <cmath>
#include <optional>

namespace lumen::tasks {

namespace {

namespace file = settingsfile;

// A refusal: the problem and the sentence the user sees. The reader stops at the first one.
struct Refusal {
    // Invalid is the default, since most refusals are about the file's content; only the
    // passphrase cases and unreadable files differ.
    ReadProblem problem = ReadProblem::Invalid;
    QString error;
};
using Check = std::optional<Refusal>;

// Shorthand for the common case, so the checks below can return the sentence alone.
Refusal invalid(const QString& error) {
    return {ReadProblem::Invalid, error};
}

// Wraps a short reason into the full sentence, e.g. "it has an unknown entry "x"", so every
// structural refusal reads the same way.
QString notASettingsFile(const QString& why) {
    return tr("The file is not a camera settings file of this program: %1. Choose a settings file "
              "this program saved.")
        .arg(why);
}

// An empty entry name is used when "secrets" itself is not an object, which leaves the quoted name
// as just "secrets.".
QString damagedSecrets(const QString& entry) {
    return tr("The file's locked wireless keys are damaged (the entry \"secrets.%1\" is missing or "
              "wrong). Save the settings from a camera again.")
        .arg(entry);
}

// A whole number a JSON number holds exactly; nothing otherwise. Counts up to 2^53 are exact in a double.
std::optional<uint64_t> wholeNumber(const QJsonValue& value) {
    // Rejects strings, booleans and absent entries, so a quoted "1" is not taken as a number.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated range test also rejects NaN, because every comparison with NaN is false. For
    // example, 3.0 gives 3, while 2.5, -1 and 2^53+2 give nothing.
    if (!(number >= 0 && number <= 9007199254740992.0) || std::floor(number) != number)
        return std::nullopt;
    // This cast is exact, because the value is already known to be whole and at most 2^53.
    return static_cast<uint64_t>(number);
}

// Missing or zero gives "not a settings file", while a format above `SettingsFormat` (e.g. 2 while
// this reads 1) tells the user to get a newer version. Unknown top-level keys are refused rather
// than ignored.
Check checkFormat(const QJsonObject& root) {
    const std::optional<uint64_t> format = wholeNumber(root.value(QLatin1String(file::Format)));
    // This also covers a missing entry, since `wholeNumber` returns nothing for it.
    if (!format || *format < 1)
        return invalid(notASettingsFile(tr("it has no valid \"format\" number")));
    // The check comes before the key scan, so a newer file with new entries gets the "newer
    // version" sentence, not "unknown entry".
    if (*format > static_cast<uint64_t>(SettingsFormat))
        return invalid(
            tr("The file was made by a newer version of this program (format %1; this version reads "
               "format %2). Install the newer version to read it.")
                .arg(*format)
                .arg(SettingsFormat));
    // "secrets" is allowed but optional; its presence is what decides later whether a passphrase
    // is needed.
    for (const QString& key : root.keys())
        if (!QStringList{file::Format, file::Model, file::Mac, file::Saved, file::Settings, file::Secrets}
                 .contains(key))
            return invalid(notASettingsFile(tr("it has an unknown entry \"%1\"").arg(key)));
    return std::nullopt;
}

// Fills model, MAC and saving time. All three must be JSON strings before any of them is parsed.
Check readHeader(const QJsonObject& root, CameraSettings& into) {
    for (const char* entry : {file::Model, file::Mac, file::Saved})
        if (!root.value(QLatin1String(entry)).isString())
            return invalid(notASettingsFile(tr("its entry \"%1\" is missing or not a text").arg(entry)));
    into.model = root.value(QLatin1String(file::Model)).toString();
    into.mac = root.value(QLatin1String(file::Mac)).toString();
    // A MAC that `camera::parseMac` rejects is refused with its own sentence, since the user may
    // correct it by hand.
    if (!camera::parseMac(into.mac))
        return invalid(
            tr("The camera's MAC address in the file (\"%1\") is not a MAC address. Correct it in the "
               "form 00:05:5D:01:02:03, or save the settings from a camera again.")
                .arg(into.mac));
    // The time must parse as ISO 8601, which is the form the writer produces.
    into.saved = QDateTime::fromString(root.value(QLatin1String(file::Saved)).toString(), Qt::ISODate);
    if (!into.saved.isValid())
        return invalid(notASettingsFile(tr("its saving time \"%1\" is not a date and time")
                                            .arg(root.value(QLatin1String(file::Saved)).toString())));
    return std::nullopt;
}

// Each name known to this program, each value a text; `secret` says which kind of name belongs here.
Check readValues(const QJsonObject& values, bool secret, std::map<QString, QString>& into) {
    // The same function reads both sections. `secret` is false for "settings" and true for the
    // decrypted keys, so each name must sit in the section its `SettingInfo` says it belongs to.
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        const SettingInfo* info = findSetting(entry.key());
        if (!info)
            return invalid(
                tr("The file holds a setting this program does not know: \"%1\". Remove it from the "
                   "file, or read the file with the program version that saved it.")
                    .arg(entry.key()));
        // The flag must match both ways, so a plain setting inside the sealed keys is refused here
        // too.
        if (info->secret != secret)
            return invalid(
                tr("The wireless key \"%1\" stands unlocked in the file's settings; this program "
                   "keeps keys only under a passphrase. Remove it from the file, or save the settings "
                   "from a camera again.")
                    .arg(entry.key()));
        if (!entry.value().isString())
            return invalid(
                tr("The setting \"%1\" in the file must be a text in quotes, as the camera gives it. "
                   "Correct it in the file, or save the settings from a camera again.")
                    .arg(entry.key()));
        // Plain and secret names never overlap, because of the flag check above. So reading the
        // keys into the same map after the plain settings never overwrites a value.
        into[entry.key()] = entry.value().toString();
    }
    return std::nullopt;
}

// A non-string value becomes an empty string, which decodes without error. That is why `ok` also
// requires `isString()`.
QByteArray strictBase64(const QJsonValue& value, bool& ok) {
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ok = value.isString() && decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    return decoded.decoded;
}

// The sealed part's entries, their sizes and the key stretching's bounds, before any stretching.
Check readSealed(const QJsonValue& entry, SealedSecrets& sealed) {
    if (!entry.isObject())
        return invalid(damagedSecrets(QString()));
    const QJsonObject secrets = entry.toObject();
    // A missing or non-string "kdf" turns into an empty string and so fails this comparison.
    if (secrets.value(QLatin1String(file::Kdf)).toString() != QLatin1String(file::Argon2id))
        return invalid(damagedSecrets(QLatin1String(file::Kdf)));
    const std::optional<uint64_t> ops = wholeNumber(secrets.value(QLatin1String(file::Opslimit)));
    const std::optional<uint64_t> mem = wholeNumber(secrets.value(QLatin1String(file::Memlimit)));
    // The error names whichever limit failed first, with opslimit reported before memlimit.
    if (!ops || !mem)
        return invalid(damagedSecrets(!ops ? QLatin1String(file::Opslimit) : QLatin1String(file::Memlimit)));
    sealed.limits = {*ops, *mem};
    // The limits are compared against the program's maxima before they are used; the message shows
    // both the file's values and the allowed maxima.
    if (!kdfLimitsAllowed(sealed.limits))
        return invalid(
            tr("The file asks for a passphrase check outside this program's bounds (opslimit %1, "
               "memlimit %2 bytes; at most %3 and %4), so it was not tried. The file may be damaged or "
               "made to harm: save the settings from a camera again.")
                .arg(*ops)
                .arg(*mem)
                .arg(MaxKdfOpslimit)
                .arg(MaxKdfMemlimit));
    // The three entries are decoded in the same way, and the first one that is missing or not
    // strict Base64 is named in the error.
    const std::pair<const char*, QByteArray*> parts[] = {
        {file::Salt, &sealed.salt}, {file::Nonce, &sealed.nonce}, {file::Ciphertext, &sealed.ciphertext}};
    for (const auto& [name, into] : parts) {
        bool ok = false;
        *into = strictBase64(secrets.value(QLatin1String(name)), ok);
        if (!ok)
            return invalid(damagedSecrets(QLatin1String(name)));
    }
    // Salt and nonce must have exactly the lengths the seal uses. If both are wrong, the salt is
    // the one reported.
    if (sealed.salt.size() != saltBytes() || sealed.nonce.size() != nonceBytes())
        return invalid(damagedSecrets(sealed.salt.size() != saltBytes() ? QLatin1String(file::Salt)
                                                                        : QLatin1String(file::Nonce)));
    return std::nullopt;
}

// Reaching this point means the file holds keys. An empty passphrase therefore yields
// `NeedsPassphrase`, so the caller can ask for one and read again.
Check openSealed(const SealedSecrets& sealed, const QString& passphrase, const QByteArray& associated,
                 std::map<QString, QString>& into) {
    if (passphrase.isEmpty())
        return Refusal{ReadProblem::NeedsPassphrase,
                       tr("The file holds wireless keys locked with a passphrase. Enter the passphrase it "
                          "was saved with.")};
    QByteArray plaintext;
    // A key that could not be derived is reported as Invalid with a memory hint. Only a failed
    // authentication counts as a wrong passphrase.
    switch (openSecrets(sealed, passphrase, associated, plaintext)) {
    case OpenOutcome::KeyNotDerived:
        return invalid(
            tr("The passphrase could not be checked: the computer lacks the memory the file asks for. "
               "Close other programs and read the file again."));
    case OpenOutcome::Refused:
        return Refusal{
            ReadProblem::WrongPassphrase,
            tr("The passphrase is wrong, or the file was changed after it was saved. Enter the "
               "passphrase again; if the file was edited, save the settings from a camera again.")};
    case OpenOutcome::Opened:
        break;
    }
    // The decrypted JSON is parsed first and the plaintext buffer is wiped right after, whether or
    // not the parse succeeds.
    const QJsonDocument secrets = QJsonDocument::fromJson(plaintext);
    sodium_memzero(plaintext.data(), static_cast<size_t>(plaintext.size()));
    // Sealed by this program's own hand (it authenticated): anything else there is a fault of its writer.
    if (!secrets.isObject())
        return invalid(damagedSecrets(QLatin1String(file::Ciphertext)));
    // The keys go into the same values map as the plain settings, with `secret` set to true.
    return readValues(secrets.object(), true, into);
}

// Plain settings are read into `into.values` before the secrets entry is looked at.
Check readText(const QByteArray& text, const QString& passphrase, CameraSettings& into) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError)
        return invalid(notASettingsFile(
            tr("it is not JSON text (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset)));
    if (!document.isObject())
        return invalid(notASettingsFile(tr("its text is not a JSON object")));
    const QJsonObject root = document.object();
    if (Check refused = checkFormat(root))
        return refused;
    if (Check refused = readHeader(root, into))
        return refused;
    const QJsonValue settings = root.value(QLatin1String(file::Settings));
    if (!settings.isObject())
        return invalid(notASettingsFile(tr("its entry \"settings\" is missing or not an object")));
    if (Check refused = readValues(settings.toObject(), false, into.values))
        return refused;
    // Addresses are checked over the plain values only, before any stretching.
    if (const QString bad = firstBadAddress(into.values); !bad.isEmpty())
        return invalid(bad);
    // Without a "secrets" entry, the file is complete and any passphrase that was given is
    // ignored.
    if (!root.contains(QLatin1String(file::Secrets)))
        return std::nullopt;
    SealedSecrets sealed;
    if (Check refused = readSealed(root.value(QLatin1String(file::Secrets)), sealed))
        return refused;
    // The associated data uses `SettingsFormat` instead of the file's own number. With format 1 as
    // the only one accepted, the two are equal. The settings object is the one taken from the
    // file, so an edited plain setting makes the opening fail.
    const QByteArray associated =
        file::associatedData(SettingsFormat, into.model, into.mac, settings.toObject());
    return openSealed(sealed, passphrase, associated, into.values);
}

} // namespace

// A `FirmwareError` thrown while reading becomes an Invalid refusal with its description.
ReadSettings readSettingsText(const QByteArray& text, const QString& passphrase) {
    ReadSettings read;
    Check refused;
    try {
        refused = readText(text, passphrase, read.settings);
    } catch (const firmware::FirmwareError& failure) {
        refused = invalid(failure.description());
    }
    // On a refusal, fresh empty settings are returned, so the partly filled values from `readText`
    // never reach the caller.
    if (refused)
        return {{}, refused->problem, refused->error};
    return read;
}

// The file is read whole into memory and then judged exactly as text would be.
ReadSettings readSettingsFile(const QString& path, const QString& passphrase) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {{},
                ReadProblem::Unreadable,
                tr("The file %1 could not be read: %2. Check its name and that you may read it.")
                    .arg(path, in.errorString())};
    return readSettingsText(in.readAll(), passphrase);
}

} // namespace lumen::tasks

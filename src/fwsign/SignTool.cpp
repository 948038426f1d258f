/*
 * Runs the firmware signing tool's two commands from a word list. runSignTool registers every
 * option once with one QCommandLineParser, answers --help itself, then hands the parser to keygen
 * or signImage. Each command first refuses the other command's options, then reads its own through
 * required, so an option that is missing, repeated or foreign becomes a UsageError. Both
 * UsageError and FirmwareError are caught only in runSignTool. A UsageError becomes its message
 * plus the usage text and UsageExitCode; a FirmwareError becomes its description and
 * FailedExitCode. Results go to out only after the key files or the image have been written.
 */
#include "fwsign/SignTool.h"

#include "firmware/FirmwareError.h"
#include "firmware/ImageWriter.h"
#include "firmware/KeyFiles.h"
#include "firmware/Payload.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <ostream>

namespace lumen::fwsign {

namespace {

// Looks every text up under one translation context for the whole tool, whatever function asks.
QString tr(const char* text) {
    return QCoreApplication::translate("lumen::fwsign", text);
}

const char* const Usage =
    "Usage: lumenstride-firmware-sign keygen --secret FILE --public FILE\n"
    "       lumenstride-firmware-sign sign --key SECRET_FILE --models A,B --version V --rollback N\n"
    "                                      --payload FILE --out FILE\n";

// Marks a mistake on the command line as distinct from a failure of the firmware work; runSignTool
// tells the two apart by type alone.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Holds one instance of every option; the parser is given these same objects and is later asked
// about them through them.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, tr("Show this help.")};
    QCommandLineOption secret{QStringLiteral("secret"),
                              tr("keygen: the secret key file to create (mode 0600)."),
                              QStringLiteral("FILE")};
    QCommandLineOption publicKey{QStringLiteral("public"), tr("keygen: the public key file to write."),
                                 QStringLiteral("FILE")};
    QCommandLineOption key{QStringLiteral("key"), tr("sign: the secret key file keygen wrote."),
                           QStringLiteral("SECRET_FILE")};
    QCommandLineOption models{QStringLiteral("models"), tr("sign: the camera models, separated by commas."),
                              QStringLiteral("A,B")};
    QCommandLineOption version{QStringLiteral("version"), tr("sign: the firmware's version text (1.2.0)."),
                               QStringLiteral("V")};
    QCommandLineOption rollback{QStringLiteral("rollback"),
                                tr("sign: the anti-rollback number, a whole number from 0."),
                                QStringLiteral("N")};
    QCommandLineOption payload{QStringLiteral("payload"), tr("sign: the firmware payload file."),
                               QStringLiteral("FILE")};
    QCommandLineOption out{QStringLiteral("out"), tr("sign: the image file to write."),
                           QStringLiteral("FILE")};
};

// Returns the single value of option. An absent option and a repeated one are both usage errors:
// "--key a --key b" gives "--key is given more than once", and a missing one names the command,
// the first name and the value name, as in "sign needs --key SECRET_FILE."
QString required(const QCommandLineParser& parser, const QCommandLineOption& option, const QString& command) {
    const QStringList values = parser.values(option);
    if (values.size() != 1)
        throw UsageError(
            values.isEmpty()
                ? tr("%1 needs --%2 %3.").arg(command, option.names().first(), option.valueName())
                : tr("--%1 is given more than once; give it once.").arg(option.names().first()));
    return values.first();
}

// Throws on the first option of others that was given at all, so keygen with --out fails before
// any key is made.
void refuseOthers(const QCommandLineParser& parser, const QList<QCommandLineOption>& others,
                  const QString& command) {
    for (const QCommandLineOption& option : others)
        if (parser.isSet(option))
            throw UsageError(tr("--%1 does not belong to %2.").arg(option.names().first(), command));
}

// Creates the key pair only after both paths are known, and writes the secret file before the
// public one; out gets the public key text and its id only when both writes have returned.
int keygen(const QCommandLineParser& parser, const Options& o, std::ostream& out) {
    refuseOthers(parser, {o.key, o.models, o.version, o.rollback, o.payload, o.out},
                 QStringLiteral("keygen"));
    const QString secretPath = required(parser, o.secret, QStringLiteral("keygen"));
    const QString publicPath = required(parser, o.publicKey, QStringLiteral("keygen"));
    const firmware::KeyPair pair = firmware::generateKeyPair();
    firmware::writeSecretKeyFile(secretPath, pair.secretKey);
    firmware::writePublicKeyFile(publicPath, pair.publicKey);
    out << "public key  " << firmware::publicKeyText(pair.publicKey).toStdString() << '\n'
        << "key id      " << firmware::keyId(pair.publicKey).toStdString() << '\n';
    return 0;
}

firmware::ImageFields fieldsFrom(const QCommandLineParser& parser, const Options& o) {
    firmware::ImageFields fields;
    // Splits on every comma with empty parts kept and nothing trimmed, so "A,,B" yields three
    // models, the middle one empty.
    fields.models = required(parser, o.models, QStringLiteral("sign")).split(QLatin1Char(','));
    fields.version = required(parser, o.version, QStringLiteral("sign"));
    const QString rollback = required(parser, o.rollback, QStringLiteral("sign"));
    bool ok = false;
    fields.antiRollback = rollback.toULongLong(&ok);
    // A leading '+' is refused even where the conversion would take it; text that is not a number,
    // or that lies beyond the 64-bit range, leaves ok false.
    if (!ok || rollback.startsWith(QLatin1Char('+')))
        throw UsageError(
            tr("--rollback takes a whole number from 0 to 18446744073709551615, not \"%1\".").arg(rollback));
    return fields;
}

// Refuses only the keygen options, then reads and checks the manifest fields before the key and
// payload paths, so a bad --rollback is reported even when --key is also missing. The printed
// summary comes from the manifest that writeImage returns, not from the options.
int signImage(const QCommandLineParser& parser, const Options& o, std::ostream& out) {
    refuseOthers(parser, {o.secret, o.publicKey}, QStringLiteral("sign"));
    const firmware::ImageFields fields = fieldsFrom(parser, o);
    const QString keyPath = required(parser, o.key, QStringLiteral("sign"));
    const QString payloadPath = required(parser, o.payload, QStringLiteral("sign"));
    const QString imagePath = required(parser, o.out, QStringLiteral("sign"));
    const firmware::SecretKey key = firmware::readSecretKeyFile(keyPath);
    const firmware::Manifest manifest = firmware::writeImage(fields, payloadPath, key, imagePath);
    out << "signed      " << imagePath.toStdString() << '\n'
        << "models      " << manifest.models.join(QStringLiteral(", ")).toStdString() << '\n'
        << "version     " << manifest.version.toStdString() << '\n'
        << "rollback    " << manifest.antiRollback << '\n'
        << "payload     " << manifest.payloadSize << " bytes\n"
        << "sha-256     " << firmware::sha256Text(manifest.payloadSha256).toStdString() << '\n'
        << "key id      " << firmware::keyId(manifest.signer).toStdString() << '\n';
    return 0;
}

// Writes every usage mistake to err in the same three parts: the tool's name with the message, the
// usage lines, and a pointer to --help.
int usageError(const QString& message, std::ostream& err) {
    err << "lumenstride-firmware-sign: " << message.toStdString() << '\n'
        << Usage << "Try lumenstride-firmware-sign --help.\n";
    return UsageExitCode;
}

} // namespace

int runSignTool(const QStringList& words, std::ostream& out, std::ostream& err) {
    const Options o;
    QCommandLineParser parser;
    parser.addOptions(
        {o.help, o.secret, o.publicKey, o.key, o.models, o.version, o.rollback, o.payload, o.out});
    // parse returns false for an unknown option or an option lacking its value; these go straight
    // to usageError without reaching the try.
    if (!parser.parse(words))
        return usageError(parser.errorText(), err);
    // --help wins over everything else, commands included. Qt's own help text is cut to the part
    // from "Options:" on, after the tool's usage lines.
    if (parser.isSet(o.help)) {
        const QString help = parser.helpText();
        out << Usage << help.mid(help.indexOf(QLatin1String("Options:"))).toStdString();
        return 0;
    }
    const QStringList commands = parser.positionalArguments();
    try {
        // Exactly one positional word is needed, and it must be keygen or sign; no word, "sign
        // extra" and an unknown word all throw the same usage error.
        if (commands.size() != 1 ||
            (commands.first() != QLatin1String("keygen") && commands.first() != QLatin1String("sign")))
            throw UsageError(tr("Give one command, keygen or sign."));
        return commands.first() == QLatin1String("keygen") ? keygen(parser, o, out)
                                                           : signImage(parser, o, out);
    } catch (const UsageError& error) {
        return usageError(QString::fromStdString(error.what()), err);
    } catch (const firmware::FirmwareError& error) {
        err << "lumenstride-firmware-sign: " << error.description().toStdString() << '\n';
        return FailedExitCode;
    }
}

} // namespace lumen::fwsign

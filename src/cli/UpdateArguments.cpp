/*
 * Turns the parsed update options, together with the login, password-file and CSV options shared
 * with assign, into UpdateArguments, and throws ArgumentError at the first mistake. The checks run
 * in a fixed order: the required values, the pair of contradicting flags, the parallel count and
 * the CSV path. Only after these is the password file read.
 */
#include "cli/UpdateArguments.h"

#include "cli/ArgumentError.h"
#include "cli/AssignArguments.h"
#include "cli/OptionValues.h"
#include "cli/Text.h"

namespace lumen::cli {

namespace {

const QString Command = QStringLiteral("update");

// Parses --parallel with toInt, so "4" gives 4, while "0", "17", "4x" or "" throw with the range 1
// to 16 in the message.
int parallelFrom(const QString& text) {
    bool ok = false;
    const int parallel = text.toInt(&ok);
    if (!ok || parallel < FewestAtOnce || parallel > MostAtOnce)
        throw ArgumentError(tr("--parallel takes how many cameras are updated at once, from %1 to %2, not "
                               "\"%3\".")
                                .arg(FewestAtOnce)
                                .arg(MostAtOnce)
                                .arg(text));
    return parallel;
}

} // namespace

UpdateOptions::UpdateOptions()
    : image(QStringLiteral("image"), tr("update: the signed firmware image to install."),
            QStringLiteral("FILE")),
      onlyOlder(QStringLiteral("only-older"),
                tr("update: only the cameras that run an older version than the image's.")),
      allowDowngrade(QStringLiteral("allow-downgrade"),
                     tr("update: also install the image on cameras that run a newer version.")),
      parallel(QStringLiteral("parallel"),
               tr("update: how many cameras are updated at once, from %1 to %2 (default %3).")
                   .arg(FewestAtOnce)
                   .arg(MostAtOnce)
                   .arg(tasks::UpdateSettings{}.parallel),
               QStringLiteral("N")) {}

UpdateArguments updateArgumentsFrom(const QCommandLineParser& parser, const UpdateOptions& options,
                                    const SharedBatchOptions& shared) {
    UpdateArguments a;
    // Required options are checked in the order image, login, password file, so with all three
    // missing the user is told about --image first.
    a.image = requiredValue(parser, options.image, Command);
    a.settings.loginId = requiredValue(parser, shared.login, Command);
    const QString passwordFile = requiredValue(parser, shared.passwordFile, Command);
    a.settings.onlyOlder = parser.isSet(options.onlyOlder);
    a.settings.allowDowngrade = parser.isSet(options.allowDowngrade);
    if (a.settings.onlyOlder && a.settings.allowDowngrade)
        throw ArgumentError(
            tr("--only-older and --allow-downgrade contradict each other: --only-older leaves "
               "every camera that runs the image's version or a newer one alone. Give one "
               "of them."));
    // Without --parallel the UpdateSettings default stays; given twice, it throws through
    // singleValue.
    if (const auto parallel = singleValue(parser, options.parallel))
        a.settings.parallel = parallelFrom(*parallel);
    // An absent --csv becomes the empty string, which UpdateArguments treats as no file.
    a.csv = singleValue(parser, shared.csv).value_or(QString());
    // Last: every mistake above is told without the file being opened.
    a.settings.password = readPasswordFile(passwordFile);
    return a;
}

} // namespace lumen::cli

/*
 * Reads option values off a parsed command line and throws ArgumentError with a sentence the user
 * sees. requiredValue goes through singleValue, so a required option given twice reports the
 * repetition rather than claiming the option is missing.
 */
#include "cli/OptionValues.h"

#include "cli/ArgumentError.h"
#include "cli/Text.h"

#include <QStringList>

namespace lumen::cli {

std::optional<QString> singleValue(const QCommandLineParser& parser, const QCommandLineOption& option) {
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        throw ArgumentError(tr("--%1 is given more than once; give it once.").arg(option.names().first()));
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.first());
}

QString requiredValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                      const QString& command) {
    const auto value = singleValue(parser, option);
    if (!value)
        throw ArgumentError(tr("%1 needs --%2 %3.").arg(command, option.names().first(), option.valueName()));
    return *value;
}

} // namespace lumen::cli

#pragma once
// Reading an option's value off the parsed command line, for every command: an option that takes one
// value refuses a second, and a command's required option says which command needs it. Throws
// ArgumentError with the sentence the user sees.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace lumen::cli {

// The value of an option given at most once; nothing when it is not given.
std::optional<QString> singleValue(const QCommandLineParser& parser, const QCommandLineOption& option);

// The value of an option `command` cannot do without ("assign needs --login ID.").
QString requiredValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                      const QString& command);

} // namespace lumen::cli

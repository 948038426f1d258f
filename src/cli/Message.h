#pragma once
// A note or failure of a command, one line on stderr after the program's name, as every command
// writes them.

#include <QString>
#include <ostream>

namespace lumen::cli {

inline void printMessage(const QString& message, std::ostream& err) {
    err << "lumenstride: " << message.toStdString() << '\n';
}

} // namespace lumen::cli

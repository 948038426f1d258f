#pragma once
// The command line's texts go through one translation context, whichever file shows them.

#include <QCoreApplication>
#include <QString>

namespace lumen::cli {

inline QString tr(const char* text) {
    return QCoreApplication::translate("lumen::cli", text);
}

} // namespace lumen::cli

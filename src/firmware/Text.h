#pragma once
// The firmware library's texts go through one translation context, whichever file shows them.

#include <QCoreApplication>
#include <QString>

namespace lumen::firmware {

inline QString tr(const char* text) {
    return QCoreApplication::translate("lumen::firmware", text);
}

} // namespace lumen::firmware

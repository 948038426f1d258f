#pragma once
// The tasks library's texts go through one translation context, whichever file shows them.

#include <QCoreApplication>
#include <QString>

namespace lumen::tasks {

inline QString tr(const char* text) {
    return QCoreApplication::translate("lumen::tasks", text);
}

} // namespace lumen::tasks

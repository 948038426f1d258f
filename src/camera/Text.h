#pragma once
// The camera library's texts go through one translation context, whichever file shows them.

#include <QCoreApplication>
#include <QString>

namespace lumen::camera {

inline QString tr(const char* text) {
    return QCoreApplication::translate("lumen::camera", text);
}

} // namespace lumen::camera

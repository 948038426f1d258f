/*
 * Builds one camera's result line, writing "kept (wanted …)" instead of an arrow whenever the run
 * never restarted the camera.
 */
#include "cli/AssignResultLine.h"

#include "camera/Addresses.h"
#include "cli/Text.h"

namespace lumen::cli {

// Judged only by the result's restarted flag.
bool keptItsAddress(const tasks::CameraResult& result) {
    return !result.restarted;
}

QString assignResultLine(const tasks::CameraResult& r) {
    const QString change = keptItsAddress(r) ? tr("%1 kept (wanted %2)").arg(r.oldIp, r.newIp)
                                             : QStringLiteral("%1 -> %2").arg(r.oldIp, r.newIp);
    return QStringLiteral("%1  %2  %3").arg(camera::colonMac(r.mac), change, r.result);
}

} // namespace lumen::cli

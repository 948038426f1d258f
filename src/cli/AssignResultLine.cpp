#include "cli/AssignResultLine.h"

#include "camera/Addresses.h"
#include "cli/Text.h"

#include <QCoreApplication>

namespace lumen::cli {

namespace {

// The one failure the batch reports after a restart (the camera has taken its new settings); every
// other "failed: " comes before the restart, with the camera unchanged. Same text as the batch's.
bool failedAfterRestart(const QString& result) {
    const QString text = QCoreApplication::translate(
        "lumen::tasks", "the camera restarted, but waiting for it could not run: %1");
    return result.startsWith(tasks::results::Failed + text.left(text.indexOf(QLatin1String("%1"))));
}

} // namespace

bool keptItsAddress(const tasks::CameraResult& result) {
    namespace results = tasks::results;
    if (result.result == results::WrongPassword || result.result == results::Cancelled)
        return true;
    return result.result.startsWith(results::Failed) && !failedAfterRestart(result.result);
}

QString assignResultLine(const tasks::CameraResult& r) {
    const QString change = keptItsAddress(r) ? tr("%1 kept (wanted %2)").arg(r.oldIp, r.newIp)
                                             : QStringLiteral("%1 -> %2").arg(r.oldIp, r.newIp);
    return QStringLiteral("%1  %2  %3").arg(camera::colonMac(r.mac), change, r.result);
}

} // namespace lumen::cli

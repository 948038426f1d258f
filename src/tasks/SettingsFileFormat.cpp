/*
 * Rebuilds the bytes the passphrase seal authenticates from four plain values, so the writer and
 * the reader produce the same input however the file itself is laid out or indented.
 */
#include "tasks/SettingsFileFormat.h"

#include <QJsonDocument>

namespace lumen::tasks::settingsfile {

QByteArray associatedData(int format, const QString& model, const QString& mac, const QJsonObject& settings) {
    const QJsonObject plain{{QLatin1String(Format), format},
                            {QLatin1String(Model), model},
                            {QLatin1String(Mac), mac},
                            {QLatin1String(Settings), settings}};
    return QJsonDocument(plain).toJson(QJsonDocument::Compact);
}

} // namespace lumen::tasks::settingsfile

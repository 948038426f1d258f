/*
 * Rereads the whole journal on each pass and keeps the op of every entry whose mac matches, until
 * at least atLeast are found or 5 s pass, with 50 ms pauses. With atLeast 0 the first read is
 * returned at once. An unreadable file counts as empty for that pass.
 */
#include "JournaledOps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <nlohmann/json.hpp>

namespace lumen::lantest {

std::vector<std::string> journaledOps(const QString& journalFile, const std::string& mac,
                                      std::size_t atLeast) {
    std::vector<std::string> ops;
    QElapsedTimer waited;
    waited.start();
    do {
        // Cleared because each pass counts again from the start of the rewritten file.
        ops.clear();
        QFile file(journalFile);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) {
                    const auto entry = nlohmann::json::parse(line.toStdString());
                    if (entry.value("mac", "") == mac)
                        ops.push_back(entry.value("op", ""));
                }
        if (ops.size() >= atLeast)
            break;
        QThread::msleep(50);
    } while (waited.elapsed() < 5000);
    return ops;
}

} // namespace lumen::lantest

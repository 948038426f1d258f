/*
 * Turns rows of text into comma-separated bytes and writes them to disk atomically. resultsCsv,
 * updateCsv and listCsv each map their records to rows of strings, with MACs rendered by colonMac,
 * and pass them with a fixed header to csvText. csvText sends every row through line, which runs
 * each field through field. field first makes formula-like text inert, then quotes it when needed.
 * saveFile writes through QSaveFile, so the target file changes only on commit.
 */
#include "tasks/Csv.h"

#include "camera/Addresses.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace lumen::tasks {

namespace {

// A spreadsheet opening the file runs a cell that starts like a formula; the model names in it come
// from the cameras, so such a cell is kept as text with a leading apostrophe.
QString inert(const QString& text) {
    // Carriage return is caught as well as tab. For example, "-5" becomes "'-5", and "=1+2"
    // becomes "'=1+2".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString field(const QString& raw) {
    const QString text = inert(raw);
    // Checked after inert, so the added apostrophe never triggers quoting by itself. For example,
    // a,b becomes "a,b", and 5"x becomes "5""x".
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString line(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields)
        quoted << field(f);
    // Every line ends in CR LF, the last included; an empty field list gives just CR LF.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

QByteArray csvText(const QStringList& header, const std::vector<QStringList>& rows) {
    QString text = line(header);
    for (const QStringList& row : rows)
        text += line(row);
    // The header is written even when rows is empty, so a file with no cameras still has its
    // column names.
    return text.toUtf8();
}

QByteArray resultsCsv(const std::vector<CameraResult>& results) {
    std::vector<QStringList> rows;
    for (const CameraResult& r : results)
        rows.push_back({camera::colonMac(r.mac), r.model, r.oldIp, r.newIp, r.result});
    return csvText({"mac", "model", "old_ip", "new_ip", "result"}, rows);
}

QByteArray updateCsv(const std::vector<UpdateResult>& results) {
    std::vector<QStringList> rows;
    for (const UpdateResult& r : results)
        rows.push_back({camera::colonMac(r.mac), r.model, r.ip, r.oldVersion, r.newVersion, r.text});
    return csvText({"mac", "model", "ip", "old_version", "new_version", "result"}, rows);
}

QByteArray listCsv(const std::vector<camera::FoundDevice>& cameras) {
    std::vector<QStringList> rows;
    for (const camera::FoundDevice& c : cameras)
        rows.push_back({camera::colonMac(c.mac), c.ip, c.mask, c.gateway, c.model,
                        isAssigned(c) ? QStringLiteral("true") : QStringLiteral("false"), c.interfaceName});
    return csvText({"mac", "ip", "mask", "gateway", "model", "assigned", "interface"}, rows);
}

QString saveFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // Short-circuit order: a failed open or a short write skips commit. The QSaveFile is then
    // destroyed uncommitted, which discards its temporary file and leaves any existing file as it
    // was. errorString reports whichever step failed.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return {};
    return QCoreApplication::translate("lumen::tasks", "The file %1 could not be written: %2. Choose another "
                                                       "place or name, and save again.")
        .arg(path, file.errorString());
}

} // namespace lumen::tasks

#pragma once
// Comma-separated files for the user to keep: the batch's results and the camera list. UTF-8,
// a header row, lines ended by CR LF, a field quoted when it holds a comma, a quote, a line break
// or surrounding spaces (quotes inside doubled); a field that a spreadsheet would take for a formula
// (starting with = + - @ or a tab) gets a leading apostrophe. Any thread.

#include "tasks/BatchAssign.h"
#include "tasks/CameraList.h"
#include "tasks/FirmwareUpdate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumen::tasks {

QByteArray csvText(const QStringList& header, const std::vector<QStringList>& rows);

// mac,model,old_ip,new_ip,result; MACs as "00:05:5D:01:02:03".
QByteArray resultsCsv(const std::vector<CameraResult>& results);

// mac,model,ip,old_version,new_version,result: a firmware update's report.
QByteArray updateCsv(const std::vector<UpdateResult>& results);

// mac,ip,mask,gateway,model,assigned,interface; assigned as true or false.
QByteArray listCsv(const std::vector<camera::FoundDevice>& cameras);

// Writes the whole file or nothing (an existing file stays as it was on failure). Returns "" when
// written, else a sentence saying what failed and what to do.
QString saveFile(const QString& path, const QByteArray& content);

} // namespace lumen::tasks

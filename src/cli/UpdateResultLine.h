#pragma once
// What `lumenstride update` prints of its results: one line per camera, laid out like assign's (MAC
// first, two spaces between fields), and the summary that counts them by outcome. Any thread.

#include "tasks/FirmwareUpdate.h"

#include <QString>
#include <vector>

namespace lumen::cli {

// "00:05:5D:01:02:03  192.168.0.20  KRV-612  ok: 1.2.0 -> 1.3.0". What the camera told (its model, a
// refusal's reason) passes list's filter of control characters.
QString updateResultLine(const tasks::UpdateResult& result);

// "20 cameras: 18 updated, 1 rolled back, 1 skipped." Every outcome that occurred, in a fixed order;
// "updated" always.
QString updateSummary(const std::vector<tasks::UpdateResult>& results);

} // namespace lumen::cli

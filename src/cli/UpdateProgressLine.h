#pragma once
// The progress of `lumenstride update` as one line on a terminal, rewritten in place as cameras move
// on: how many are done, and what the others are doing ("lumenstride: updating 20 cameras: 6 done,
// 4 sending (37%), 2 installing, 8 waiting"). Not thread-safe: the update's reports, which never come
// two at once, call it.

#include "cli/ProgressLine.h"
#include "tasks/FirmwareUpdate.h"

#include <iosfwd>
#include <vector>

namespace lumen::cli {

class UpdateProgressLine {
public:
    // `shown`: false when stderr is no terminal; the line then never appears.
    UpdateProgressLine(std::size_t cameras, std::ostream& err, bool shown);

    void report(std::size_t camera, const tasks::UpdateProgress& progress);
    void finished(std::size_t camera);
    // Wipes the line, so that a result line can take its place; the next report shows it again.
    void clear() { line_.clear(); }
    void redraw();

private:
    std::vector<tasks::UpdateProgress> cameras_;
    std::vector<bool> done_;
    ProgressLine line_;
    bool shown_;
};

} // namespace lumen::cli

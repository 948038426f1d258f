#pragma once
// The progress of a search of address ranges as one line on a terminal, with about how long it still
// takes, rewritten in place (carriage returns) as the search goes on, and wiped when it ends. Used by `list
// --range`, `assign --range` and `update` (any text of one line), from one thread at a time.

#include "camera/CameraAccess.h"

#include <iosfwd>
#include <string>

namespace lumen::cli {

class ProgressLine {
public:
    explicit ProgressLine(std::ostream& err) : err_(err) {}
    void show(const camera::RangeProgress& progress);
    // Replaces the line with `text` (one line, no line break).
    void showText(const QString& text);
    void clear() { showText({}); }

private:
    std::ostream& err_;
    std::string shown_;
    std::size_t width_ = 0;
};

} // namespace lumen::cli

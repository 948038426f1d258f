/*
 * Holds each camera's line in its slot and writes the unbroken run of filled slots that starts at
 * next_.
 */
#include "cli/LinesInListOrder.h"

#include <ostream>

namespace lumen::cli {

void LinesInListOrder::add(std::size_t camera, const QString& line,
                           const std::function<void()>& beforeWriting) {
    if (camera >= lines_.size() || lines_[camera])
        return;
    lines_[camera] = line;
    // The callback runs only if something will be written: camera 2 arriving before camera 0
    // writes nothing and calls nothing.
    if (next_ < lines_.size() && lines_[next_] && beforeWriting)
        beforeWriting();
    for (; next_ < lines_.size() && lines_[next_]; ++next_)
        out_ << lines_[next_]->toStdString() << std::endl;
}

} // namespace lumen::cli

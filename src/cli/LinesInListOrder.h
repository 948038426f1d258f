#pragma once
// The batch commands' result lines in the order of the camera list. A batch reports cameras as they
// finish, in any order; a line goes out once every camera before it in the list has its own, so the
// output follows the list, like the CSV, for a script to pair with it, while a person watching still
// sees each line as soon as it can come. Not thread-safe: one caller at a time.

#include <QString>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace lumen::cli {

class LinesInListOrder {
public:
    LinesInListOrder(std::size_t cameras, std::ostream& out) : lines_(cameras), out_(out) {}

    // Camera `camera`'s line; a second line for the same camera is dropped. `beforeWriting` runs
    // just before anything is written (to wipe a progress line off the terminal).
    void add(std::size_t camera, const QString& line, const std::function<void()>& beforeWriting = {});

private:
    std::vector<std::optional<QString>> lines_;
    std::size_t next_ = 0;
    std::ostream& out_;
};

} // namespace lumen::cli

#pragma once
// A step that did not go as the scenario says: what differed, in words.

#include <QString>
#include <stdexcept>

namespace lumen::scenarios {

class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

[[noreturn]] inline void fail(const QString& what) {
    throw StepFailure(what);
}

} // namespace lumen::scenarios

#pragma once
// A step that did not go as the scenario says: what differed, in words.

#include "JsonText.h"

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

// "the value was X, expected Y" for two JSON values.
[[noreturn]] inline void differs(const QString& what, const nlohmann::json& actual,
                                 const nlohmann::json& expected) {
    fail(QStringLiteral("%1: %2, expected %3").arg(what, shown(actual), shown(expected)));
}

inline void expectEqual(const QString& what, const nlohmann::json& actual, const nlohmann::json& expected) {
    if (actual != expected)
        differs(what, actual, expected);
}

} // namespace lumen::scenarios

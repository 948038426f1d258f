#pragma once
// Texts between the scenario files (UTF-8 JSON) and the program (QString), both ways.

#include <QString>
#include <nlohmann/json.hpp>

namespace lumen::scenarios {

inline QString qtext(const nlohmann::json& value) {
    return QString::fromStdString(value.get<std::string>());
}

inline nlohmann::json jtext(const QString& text) {
    return text.toStdString();
}

// A JSON value as it reads in a message: "a", 3, ["x", "y"].
inline QString shown(const nlohmann::json& value) {
    return QString::fromStdString(value.dump());
}

} // namespace lumen::scenarios

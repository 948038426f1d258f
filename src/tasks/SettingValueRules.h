#pragma once
// The address rules of the windows applied to the addresses a settings file holds, so that a file
// with a bad address is refused when read rather than half applied. Any thread.

#include <QString>
#include <map>

namespace lumen::tasks {

// The sentence naming the first bad address setting (in settingTable() order), or "" when every
// address setting present is valid. Absent settings are not checked.
QString firstBadAddress(const std::map<QString, QString>& values);

} // namespace lumen::tasks

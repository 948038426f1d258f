#pragma once
// Text rules shared by the windows.
#include <QString>

namespace lumen::app {

// Removes leading and trailing spaces (only spaces: tabs and other characters stay).
inline QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace lumen::app

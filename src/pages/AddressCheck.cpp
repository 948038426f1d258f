#include "pages/AddressCheck.h"

#include "pages/PatternCheck.h"

namespace lumen::pages {

bool groupsInByteRange(const QString& text) {
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype dot = text.indexOf(QLatin1Char('.'), position);
        if (dot < 0)
            dot = text.size();
        bool isNumber = false;
        // An empty group, as in "1..2", fails toUInt and so fails the whole text.
        const uint value = text.mid(position, dot - position).toUInt(&isNumber);
        if (!isNumber || value > 255)
            return false;
        position = dot + 1;
    }
    return true;
}

bool isDottedAddress(regex::RegExprEngine& engine, const QString& text) {
    return followsPattern(engine, text, kAddressPattern) && groupsInByteRange(text);
}

} // namespace lumen::pages

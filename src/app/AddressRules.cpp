/*
 * Implements the address checks: the pattern through the shared engine, then a numeric range for
 * each dot-separated group.
 */
#include "app/AddressRules.h"

namespace lumen::app {

bool AddressRules::matchesPattern(const QString& text) const {
    try {
        return engine_.RegExprCheck(text.toStdU16String(), kAddressPattern);
    } catch (const regex::RegExprError&) {
        return false;
    }
}

bool AddressRules::groupsInRange(const QString& text) {
    qsizetype p = 0;
    while (p < text.size()) {
        qsizetype d = text.indexOf(QLatin1Char('.'), p);
        if (d < 0)
            d = text.size();
        bool isNumber = false;
        const int value = text.mid(p, d - p).toInt(&isNumber);
        if (!isNumber || value < 0 || value > 255)
            return false;
        p = d + 1;
    }
    return true;
}

bool AddressRules::isHostAddress(const QString& text) const {
    return !text.isEmpty() && text != QLatin1String(kNoAddress) && isAddress(text);
}

QString AddressRules::orNoAddress(const QString& text) {
    return text.isEmpty() ? QString::fromLatin1(kNoAddress) : text;
}

} // namespace lumen::app

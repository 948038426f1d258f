/*
 * Turns address text into numbers and tests the numbers bit by bit. Text must first match
 * kAddressPattern through the engine and have each group within 0 to 255, and only text that
 * passes both is parsed. The mask, subnet and gateway tests then work on 32-bit numbers, first
 * group highest.
 */
#include "tasks/AddressRules.h"

#include "tasks/PatternCheck.h"

#include <QStringList>
#include <bit>

namespace lumen::tasks {

bool AddressRules::matchesPattern(const QString& text) const {
    return followsPattern(engine_, text, QString::fromUtf16(kAddressPattern));
}

bool AddressRules::groupsInRange(const QString& text) {
    qsizetype p = 0;
    // A text without dots is checked as one group. The empty text has no groups and passes, as the
    // pattern allows it.
    while (p < text.size()) {
        qsizetype d = text.indexOf(QLatin1Char('.'), p);
        if (d < 0)
            d = text.size();
        bool isNumber = false;
        // An empty group, as in "1..2", does not convert and fails; "256" fails the range check.
        const int value = text.mid(p, d - p).toInt(&isNumber);
        if (!isNumber || value < 0 || value > 255)
            return false;
        p = d + 1;
    }
    return true;
}

std::optional<uint32_t> AddressRules::toNumber(const QString& text) const {
    // The empty text would pass isAddress, so it is refused here first.
    if (text.isEmpty() || !isAddress(text))
        return std::nullopt;
    uint32_t number = 0;
    for (const QString& group : text.split(QLatin1Char('.')))
        number = (number << 8) | group.toUInt();
    return number;
}

bool AddressRules::isHostAddress(const QString& text) const {
    const std::optional<uint32_t> address = toNumber(text);
    if (!address)
        return false;
    const uint32_t first = *address >> 24;
    return first != 0 && first != 127 && first < 224;
}

bool AddressRules::isSubnetMask(const QString& text) const {
    const std::optional<uint32_t> mask = toNumber(text);
    if (!mask)
        return false;
    const int ones = std::popcount(*mask);
    const bool contiguous = std::countl_one(*mask) == ones;
    return contiguous && ones >= 1 && ones <= 30;
}

bool AddressRules::isNetworkOrBroadcast(const QString& ip, const QString& mask) const {
    const std::optional<uint32_t> address = toNumber(ip);
    const std::optional<uint32_t> bits = toNumber(mask);
    if (!address || !bits)
        return false;
    const uint32_t host = *address & ~*bits;
    return host == 0 || host == ~*bits;
}

bool AddressRules::isGatewayFor(const QString& gateway, const QString& ip, const QString& mask) const {
    const std::optional<uint32_t> router = toNumber(gateway);
    const std::optional<uint32_t> address = toNumber(ip);
    const std::optional<uint32_t> bits = toNumber(mask);
    if (!router || !address || !bits)
        return false;
    // Any spelling that parses to 0 counts as no gateway, before the subnet test is made.
    const bool none = *router == 0;
    return none || ((*router & *bits) == (*address & *bits) && *router != *address);
}

QString AddressRules::orNoAddress(const QString& text) {
    // Only the empty text is replaced; spaces are left as they are.
    return text.isEmpty() ? QString::fromLatin1(kNoAddress) : text;
}

} // namespace lumen::tasks

/*
 * Turns CIDR texts into inclusive ranges of host addresses and expands them into one list of
 * addresses for a unicast search. parseAddressRanges runs parseAddressRange on each text and stops
 * at the first refusal, leaving its sentence in `error`. hostAddresses then walks the ranges in
 * their order. Addresses are host-order 32-bit numbers as parseIPv4 gives them, so masking and
 * counting work on them directly.
 */
#include "camera/AddressRanges.h"

#include "camera/Addresses.h"
#include "camera/Text.h"

#include <QLocale>
#include <unordered_set>

namespace lumen::camera {

std::optional<AddressRange> parseAddressRange(const QString& given, QString* error) {
    const QString text = given.trimmed();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const auto address = parseIPv4(slash < 0 ? text : text.left(slash));
    bool prefixIsNumber = slash < 0;
    const QString prefixText = slash < 0 ? QString() : text.mid(slash + 1);
    const int prefix = slash < 0 ? 32 : prefixText.toInt(&prefixIsNumber);
    // A bare address takes prefix 32. The two-character cap on the prefix text refuses forms such
    // as "/032", which toInt alone would read as 32.
    if (!address || !prefixIsNumber || prefix < 0 || prefix > 32 || (slash >= 0 && prefixText.size() > 2)) {
        *error = tr("\"%1\" is not an address range. Give a range as an address and a prefix length, for "
                    "example 10.20.0.0/22, or a single address.")
                     .arg(given);
        return std::nullopt;
    }
    if (prefix < WidestRangePrefix) {
        *error =
            tr("The range %1 holds %2 addresses, more than a /%3 (65,536). Search it in parts of a "
               "/%3 or smaller, so that one search does not flood the network.")
                .arg(text)
                .arg(
                    QLocale(QLocale::English, QLocale::UnitedStates).toString(qulonglong(1) << (32 - prefix)))
                .arg(WidestRangePrefix);
        return std::nullopt;
    }
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    AddressRange range;
    range.text = text;
    range.first = *address & mask;
    range.last = range.first | ~mask;
    if (prefix <= 30) { // the network and broadcast addresses are no hosts
        ++range.first;
        --range.last;
    }
    return range;
}

std::optional<std::vector<AddressRange>> parseAddressRanges(const QStringList& texts, QString* error) {
    std::vector<AddressRange> ranges;
    for (const QString& text : texts) {
        auto range = parseAddressRange(text, error);
        if (!range)
            return std::nullopt;
        ranges.push_back(*range);
    }
    return ranges;
}

std::vector<uint32_t> hostAddresses(const std::vector<AddressRange>& ranges) {
    std::vector<uint32_t> out;
    std::unordered_set<uint32_t> seen;
    for (const AddressRange& range : ranges)
        for (uint64_t a = range.first; a <= range.last; ++a)
            if (ranges.size() == 1 || seen.insert(uint32_t(a)).second)
                out.push_back(uint32_t(a));
    return out;
}

} // namespace lumen::camera

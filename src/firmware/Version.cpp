/*
 * Compares dotted version texts part by part. partOf splits each part into a leading number, with
 * leading zeros dropped, and the text that follows it. compareParts ranks two such parts.
 * compareVersions pads the shorter text with "0" parts and returns the first difference it finds.
 */
#include "firmware/Version.h"

#include <QStringList>
#include <algorithm>

namespace lumen::firmware {

namespace {

struct Part {
    bool hasNumber = false;
    QString digits; // without leading zeros, so longer means larger
    QString suffix;
};

Part partOf(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    Part part;
    part.hasNumber = end > 0;
    qsizetype first = 0;
    // The condition first + 1 < end keeps at least one digit, so "000" becomes "0" and equals a
    // padding part.
    while (first + 1 < end && text[first] == QLatin1Char('0'))
        ++first;
    part.digits = text.mid(first, end - first);
    part.suffix = text.mid(end);
    return part;
}

std::strong_ordering compareParts(const Part& a, const Part& b) {
    // A part with no leading number ranks below any part that has one: "beta" < "0".
    if (a.hasNumber != b.hasNumber)
        return a.hasNumber <=> b.hasNumber;
    // The digits carry no leading zeros, so a longer run is the larger number: "10" beats "9" on
    // length before any character is compared.
    if (a.digits.size() != b.digits.size())
        return a.digits.size() <=> b.digits.size();
    if (const int c = a.digits.compare(b.digits); c != 0)
        return c <=> 0;
    // A part with an empty suffix ranks above one with a suffix: "0" > "0-rc1".
    if (a.suffix.isEmpty() != b.suffix.isEmpty())
        return a.suffix.isEmpty() <=> b.suffix.isEmpty();
    return a.suffix.compare(b.suffix) <=> 0;
}

} // namespace

std::weak_ordering compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Missing parts compare as this part, so "1.2" and "1.2.0" come out equivalent.
    const Part zero = partOf(QStringLiteral("0"));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const Part l = i < left.size() ? partOf(left[i]) : zero;
        const Part r = i < right.size() ? partOf(right[i]) : zero;
        if (const auto order = compareParts(l, r); order != 0)
            return order;
    }
    return std::weak_ordering::equivalent;
}

} // namespace lumen::firmware

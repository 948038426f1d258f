/*
 * Parses and prints MAC addresses in the decimal-dotted and colon-hex forms, and IPv4 addresses in
 * dotted form. Both parsers split on a separator and hand each piece to parseNumber, which caps
 * the digit count and the value at 255. colonMac of a text goes through parseMac, so either input
 * form comes out as colon-hex.
 */
#include "camera/Addresses.h"

#include <QStringList>

namespace lumen::camera {

namespace {

std::optional<int> parseNumber(const QString& piece, int base, int maxDigits) {
    if (piece.isEmpty() || piece.size() > maxDigits)
        return std::nullopt;
    for (QChar c : piece) {
        // QChar::isDigit also accepts non-ASCII digits, hence the below-128 test. A sign, a space
        // or an empty piece fails here.
        const bool ok =
            base == 10 ? c.isDigit() && c.unicode() < 128
                       : (c.isDigit() && c.unicode() < 128) || QStringLiteral("abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    const int value = piece.toInt(nullptr, base);
    // Three decimal digits can reach 999, so "256" passes the character checks and is refused
    // here. Two hex digits top out at FF.
    if (value > 255)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<wire::Mac> parseMac(const QString& text) {
    // The form follows whether any colon appears. A colon text needs six hex pieces of at most two
    // digits; anything else needs six decimal pieces of at most three.
    const bool colon = text.contains(':');
    const QStringList pieces = text.trimmed().split(colon ? ':' : '.');
    if (pieces.size() != 6)
        return std::nullopt;
    wire::Mac mac;
    for (int i = 0; i < 6; ++i) {
        const auto value = colon ? parseNumber(pieces[i], 16, 2) : parseNumber(pieces[i], 10, 3);
        if (!value)
            return std::nullopt;
        mac[i] = static_cast<uint8_t>(*value);
    }
    return mac;
}

QString decimalMac(const wire::Mac& mac) {
    QStringList pieces;
    for (uint8_t b : mac)
        pieces << QString::number(b);
    return pieces.join('.');
}

QString colonMac(const wire::Mac& mac) {
    QStringList pieces;
    // Each byte is padded to two upper-case digits: 5 gives "05" and 93 gives "5D".
    for (uint8_t b : mac)
        pieces << QStringLiteral("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return pieces.join(':');
}

QString colonMac(const QString& decimalMac) {
    const auto mac = parseMac(decimalMac);
    return mac ? colonMac(*mac) : decimalMac;
}

bool isZeroMac(const wire::Mac& mac) {
    for (uint8_t b : mac)
        if (b)
            return false;
    return true;
}

std::optional<uint32_t> parseIPv4(const QString& text) {
    // There is no trimming, so a surrounding space makes a piece fail.
    const QStringList pieces = text.split('.');
    if (pieces.size() != 4)
        return std::nullopt;
    uint32_t address = 0;
    for (const QString& piece : pieces) {
        const auto value = parseNumber(piece, 10, 3);
        if (!value)
            return std::nullopt;
        address = (address << 8) | static_cast<uint32_t>(*value);
    }
    return address;
}

QString dottedIPv4(uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

} // namespace lumen::camera

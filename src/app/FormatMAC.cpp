/*
 * Rewrites a dotted-decimal MAC as spaced hexadecimal groups, checking each of the first six
 * pieces and giving the input back unchanged at the first piece that fails.
 */
#include "app/FormatMAC.h"

#include <QStringList>

namespace lumen::app {

QString FormatMAC(const QString& mac) {
    const QStringList pieces = mac.split(QLatin1Char('.'));
    if (pieces.size() < 6)
        return mac;
    QStringList groups;
    for (int i = 0; i < 6; ++i) {
        const QString& piece = pieces[i];
        // An empty piece counts as not digits, and the toULongLong flag rejects values too large
        // for it.
        bool digitsOnly = !piece.isEmpty();
        for (const QChar c : piece)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool inRange = false;
        const qulonglong value = piece.toULongLong(&inRange);
        if (!digitsOnly || !inRange)
            return mac;
        QString hex = QString::number(value, 16).toUpper();
        // A single hex digit is padded, so 5 gives "05". A piece above 255 gives three or more
        // digits and is left as it is.
        if (hex.size() == 1)
            hex.prepend(QLatin1Char('0'));
        groups << hex;
    }
    return groups.join(QLatin1Char(' '));
}

} // namespace lumen::app

#pragma once
// The forms a leaked password could take on the wire, for captures that must contain none of them.

#include <QByteArray>
#include <QString>
#include <vector>

namespace lumen::simtest {

inline std::vector<QByteArray> secretEncodings(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    QByteArray utf16le, utf16be;
    for (QChar c : secret) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    return {utf8,
            utf16le,
            utf16be,
            utf8.toHex(),
            utf8.toHex().toUpper(),
            utf8.toBase64(),
            utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            secret.toLower().toUtf8(),
            secret.toUpper().toUtf8()};
}

// Whether any captured datagram or frame holds `text`.
template <typename Captures> bool anyCarries(const Captures& captured, const QByteArray& text) {
    for (const auto& d : captured)
        if (QByteArray::fromRawData(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()))
                .contains(text))
            return true;
    return false;
}

} // namespace lumen::simtest

/*
 * Builds the report as a list of name and value pairs, then pads every name to the longest one
 * plus two spaces so that the values line up in one column. The manifest lines appear only when
 * the header could be read, and the signer line only when there is a signature check. The file and
 * verdict lines are always printed.
 */
#include "cli/FirmwareReport.h"

#include "cli/ListOutput.h"
#include "firmware/Keys.h"

#include <ostream>
#include <utility>
#include <vector>

namespace lumen::cli {

namespace {

using firmware::SignatureResult;

QString signerText(const firmware::SignatureCheck& check) {
    switch (check.result) {
    case SignatureResult::Trusted:
        return QStringLiteral("%1 (key %2)").arg(check.signerName, check.keyId);
    case SignatureResult::Unsigned:
        // The key id is still shown for an unsigned image, so the reader sees which key the
        // manifest expected.
        return QStringLiteral("none (not signed; the manifest names key %1)").arg(check.keyId);
    case SignatureResult::UnknownSigner:
        return QStringLiteral("unknown key %1").arg(check.keyId);
    case SignatureResult::BadSignature:
        return QStringLiteral("key %1, signature does not hold").arg(check.keyId);
    }
    // Reached only when the result matches none of the cases above; the empty text keeps the
    // return defined.
    return {};
}

} // namespace

QString verdictText(firmware::Verdict verdict) {
    switch (verdict) {
    case firmware::Verdict::Intact:
        return QStringLiteral("intact");
    case firmware::Verdict::Damaged:
        return QStringLiteral("damaged");
    case firmware::Verdict::Unsigned:
        return QStringLiteral("unsigned");
    case firmware::Verdict::UnknownSigner:
        return QStringLiteral("unknown signer");
    case firmware::Verdict::BadSignature:
        return QStringLiteral("bad signature");
    }
    // Reached only for a verdict outside the cases above, giving an empty word.
    return {};
}

void printInspection(const QString& path, const firmware::Inspection& inspection, std::ostream& out) {
    std::vector<std::pair<QString, QString>> lines{{QStringLiteral("file"), printable(path)}};
    if (inspection.header) {
        const firmware::Manifest& m = inspection.header->manifest;
        lines.insert(lines.end(),
                     {{QStringLiteral("format"), QString::number(inspection.header->formatVersion)},
                      {QStringLiteral("models"), m.models.join(QStringLiteral(", "))},
                      {QStringLiteral("version"), m.version},
                      {QStringLiteral("anti-rollback"), QString::number(m.antiRollback)},
                      {QStringLiteral("payload size"), QStringLiteral("%1 bytes").arg(m.payloadSize)},
                      {QStringLiteral("payload SHA-256"), firmware::sha256Text(m.payloadSha256)}});
    }
    if (inspection.signature)
        lines.emplace_back(QStringLiteral("signer"), signerText(*inspection.signature));
    lines.emplace_back(QStringLiteral("verdict"), verdictText(inspection.verdict));
    // With a header, the longest name is "payload SHA-256" (15 characters), so names are padded to
    // 17. Without a header, "verdict" (7) sets the width, so names are padded to 9.
    qsizetype width = 0;
    for (const auto& line : lines)
        width = std::max(width, line.first.size());
    for (const auto& [name, value] : lines)
        out << name.leftJustified(width + 2).toStdString() << value.toStdString() << '\n';
}

} // namespace lumen::cli

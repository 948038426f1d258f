/*
 * Renders a configuration request as the short op text the journal shows, and renders a journal
 * entry as one JSON object. Fields a request lacks read as empty text or 0, so a malformed request
 * still yields a line.
 */
#include "JournalText.h"

#include "Simulator.h"

namespace lumen::sim {

namespace wire = protocol::wire;

namespace {

// Reads a text field as UTF-8. A message without that field gives an empty string, so the op text
// keeps its spaces but shows nothing in that place.
QString field(const wire::Message& m, wire::Field f) {
    const auto text = m.text(f);
    return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

} // namespace

QString journalOp(const wire::Message& request) {
    using wire::Field;
    // Ops not listed here give an empty string.
    switch (request.header.op) {
    case wire::Op::GetItem:
        // A missing item number prints as 0, for example "GetItem 0".
        return QStringLiteral("GetItem %1").arg(request.u32(Field::Item).value_or(0));
    case wire::Op::SetItem:
        return QStringLiteral("SetItem ") + QString::number(request.u32(Field::Item).value_or(0)) + ' ' +
               field(request, Field::Value);
    case wire::Op::CheckLogin:
        return QStringLiteral("CheckLogin ") + field(request, Field::LoginId);
    case wire::Op::ChangeAccount:
        return QStringLiteral("ChangeAccount ") + field(request, Field::Value);
    case wire::Op::SetNetwork:
        return QStringLiteral("SetNetwork ") + field(request, Field::Ip) + ' ' + field(request, Field::Mask) +
               ' ' + field(request, Field::Gateway);
    case wire::Op::Restart:
        return QStringLiteral("Restart");
    case wire::Op::QueryApplied:
        return QStringLiteral("QueryApplied");
    case wire::Op::FirmwareOffer:
        return QStringLiteral("FirmwareOffer");
    case wire::Op::FirmwareStatus:
        return QStringLiteral("FirmwareStatus");
    case wire::Op::FirmwareConfirm:
        return QStringLiteral("FirmwareConfirm");
    default:
        return QString();
    }
}

// The three flags always appear. already_applied appears only when it is set, so a line without it
// means false.
nlohmann::json journalJson(const JournalEntry& e) {
    nlohmann::json line = {{"mac", e.mac.toStdString()},
                           {"ip", e.ip.toStdString()},
                           {"op", e.op.toStdString()},
                           {"authenticated", e.authenticated},
                           {"answered", e.answered}};
    if (e.alreadyApplied)
        line["already_applied"] = true;
    return line;
}

} // namespace lumen::sim

/*
 * Turns a live-list row and the list's totals into display texts: rowLook picks at most one State
 * word while collecting a tooltip line for every mark that applies, and liveSummaryText joins the
 * nonzero counts into one status sentence.
 */
#include "app/LiveRowLook.h"

#include <QCoreApplication>
#include <QStringList>

namespace lumen::app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("LiveRowLook", text);
}

QString timeOfDay(const QDateTime& when) {
    return when.toString(QStringLiteral("HH:mm"));
}

// Light tints that keep the text readable; the State column's word says the same.
const QColor NewTint(0xdf, 0xf3, 0xdc);
const QColor SharedTint(0xfb, 0xdc, 0xd0);

} // namespace

RowLook rowLook(const tasks::LiveRow& row, bool notAnswering, const QDateTime& now) {
    RowLook look;
    QStringList tips;
    // A shared address is checked first and sets the word and tint, so the later marks only add
    // their tooltip lines.
    if (row.sharingAddress > 0) {
        look.state = tr("address shared");
        look.background = SharedTint;
        tips << tr("%1 is held by %2 devices: give all but one of them another address.")
                    .arg(row.device.ip)
                    .arg(row.sharingAddress);
    }
    if (notAnswering) {
        // A silent row keeps the shared word if one was set but is always greyed; because of the
        // else, a silent row never gets the new mark.
        if (look.state.isEmpty())
            look.state = tr("silent since %1").arg(timeOfDay(row.silentSince));
        look.greyed = true;
        tips << tr("Not answering since %1. It leaves the list at the next Search.")
                    .arg(timeOfDay(row.silentSince));
    } else if (row.isNew(now)) {
        // A new row that also shares an address keeps the shared word and tint; only its tooltip
        // line is added.
        if (look.state.isEmpty()) {
            look.state = tr("new");
            look.background = NewTint;
        }
        tips << tr("Joined the list at %1.").arg(timeOfDay(row.joinedAt));
    }
    if (!row.previousIp.isEmpty())
        tips << tr("Was at %1 before.").arg(row.previousIp);
    look.toolTip = tips.join(QLatin1Char('\n'));
    return look;
}

QString liveSummaryText(const tasks::LiveSummary& summary) {
    QStringList parts;
    if (summary.fresh > 0)
        parts << tr("%1 new").arg(summary.fresh);
    if (summary.notAnswering > 0)
        parts << tr("%1 not answering").arg(summary.notAnswering);
    if (summary.sharing > 0)
        parts << (summary.sharing == 1 ? tr("1 shares an address")
                                       : tr("%1 share an address").arg(summary.sharing));
    // With no count above zero the summary is empty, so the status line shows nothing.
    if (parts.isEmpty())
        return {};
    // For example 12 cameras with 1 new and 2 sharing give "12 cameras — 1 new, 2 share an
    // address."
    const QString cameras = summary.cameras == 1 ? tr("1 camera") : tr("%1 cameras").arg(summary.cameras);
    return cameras + QStringLiteral(" — ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace lumen::app

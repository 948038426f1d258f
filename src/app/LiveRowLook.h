#pragma once
// How the main window marks what a refresh of its list saw (tasks/LiveList.h): a word in the State
// column, a tooltip, grey text or a tint. The word is there for every mark, so that colour is never
// the only signal. Texts only; FrmMain shows them.

#include "tasks/LiveList.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace lumen::app {

struct RowLook {
    QString state;   // the State column: "new", "silent since 14:02", "address shared", ""
    QString toolTip; // every mark said in full, a line each
    bool greyed = false;
    QColor background; // invalid: none
};

RowLook rowLook(const tasks::LiveRow& row, bool notAnswering, const QDateTime& now);

// The status line's sum when some row is marked: "12 cameras — 1 new, 1 not answering, 2 share an
// address." ("" when none is).
QString liveSummaryText(const tasks::LiveSummary& summary);

} // namespace lumen::app

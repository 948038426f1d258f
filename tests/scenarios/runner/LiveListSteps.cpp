// The steps for the main window's list as it lives on: its refresh timer, the person's waiting, the
// marks on its rows.

#include "JsonText.h"
#include "ScenarioRun.h"
#include "StepFailure.h"
#include "app/Text.h"
#include "forms/ListBox.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

namespace lumen::scenarios {

// The scenarios' day begins at 14:00 local time, so that a time of day on the screen is known.
QDateTime scenarioStartTime() {
    return QDateTime(QDate(2026, 6, 1), QTime(14, 0));
}

// {"tick": "Form.Timer"}: the timer's interval has passed, as if the person had waited for it.
void ScenarioRun::tick(const nlohmann::json& step) {
    const QString path = qtext(step.at("tick"));
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    forms::Form& form = lookup_->window(path.left(dot));
    auto* timer = form.findChild<QTimer*>(path.mid(dot + 1));
    if (dot < 0 || !timer)
        fail(QStringLiteral("%1 is not a timer of a loaded window").arg(path));
    if (!timer->isActive())
        fail(QStringLiteral("the timer %1 is not running").arg(path));
    personClockMs_ += timer->interval();
    QTimerEvent elapsed(timer->timerId());
    QCoreApplication::sendEvent(timer, &elapsed);
}

// {"wait": seconds}: the person does nothing for that long.
void ScenarioRun::wait(const nlohmann::json& step) {
    personClockMs_ += step.at("wait").get<qint64>() * 1000;
}

// {"expect_marks": ["new", "", …]}: the list's State column, row by row.
void ScenarioRun::expectMarks(const nlohmann::json& step) {
    const auto& list = lookup_->control<forms::ListBox>(QStringLiteral("FrmMain.List"), "list");
    nlohmann::json marks = nlohmann::json::array();
    for (int row = 0; row < list.RowCount(); ++row)
        marks.push_back(jtext(app::TrimSpaces(list.CellText(row, 3))));
    expectEqual(QStringLiteral("the list's marks"), marks, step.at("expect_marks"));
}

// {"expect_tooltip": "FrmMain.List", "row": r, "equals": "…"}: the tooltip over a row of the list.
void ScenarioRun::expectTooltip(const nlohmann::json& step) {
    const auto& list = lookup_->control<forms::ListBox>(qtext(step.at("expect_tooltip")), "list");
    const int row = step.at("row").get<int>();
    if (row < 0 || row >= list.RowCount())
        fail(QStringLiteral("the list has no row %1").arg(row));
    expectEqual(QStringLiteral("the tooltip of row %1").arg(row), jtext(list.topLevelItem(row)->toolTip(0)),
                step.at("equals"));
}

} // namespace lumen::scenarios

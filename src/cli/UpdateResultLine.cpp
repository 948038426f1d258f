/*
 * Formats what a firmware update prints of its results: each camera's line puts its colon-form
 * MAC, its IP, then its model and message text filtered through printable, two spaces apart; the
 * summary counts the results per outcome, in the order of OutcomeWords, after the number of
 * cameras.
 */
#include "cli/UpdateResultLine.h"

#include "camera/Addresses.h"
#include "cli/ListOutput.h"
#include "cli/Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace lumen::cli {

namespace {

using tasks::UpdateOutcome;

// Each outcome's word in the summary, in the summary's order.
const std::pair<UpdateOutcome, const char*> OutcomeWords[] = {
    {UpdateOutcome::Updated, QT_TRANSLATE_NOOP("lumen::cli", "updated")},
    {UpdateOutcome::Refused, QT_TRANSLATE_NOOP("lumen::cli", "refused")},
    {UpdateOutcome::RolledBack, QT_TRANSLATE_NOOP("lumen::cli", "rolled back")},
    {UpdateOutcome::DidNotComeBack, QT_TRANSLATE_NOOP("lumen::cli", "did not come back")},
    {UpdateOutcome::Failed, QT_TRANSLATE_NOOP("lumen::cli", "failed")},
    {UpdateOutcome::Skipped, QT_TRANSLATE_NOOP("lumen::cli", "skipped")},
};

} // namespace

QString updateResultLine(const tasks::UpdateResult& r) {
    return QStringLiteral("%1  %2  %3  %4")
        .arg(camera::colonMac(r.mac), r.ip, printable(r.model), printable(r.text));
}

QString updateSummary(const std::vector<tasks::UpdateResult>& results) {
    QStringList counts;
    for (const auto& [outcome, word] : OutcomeWords) {
        const auto count =
            std::count_if(results.begin(), results.end(),
                          [outcome](const tasks::UpdateResult& r) { return r.outcome == outcome; });
        // Outcomes that did not occur are left out, but "updated" stays even at zero, so three
        // failures read "3 cameras: 0 updated, 3 failed."
        if (count > 0 || outcome == UpdateOutcome::Updated)
            counts << QStringLiteral("%1 %2").arg(count).arg(tr(word));
    }
    // Only a size of exactly 1 takes the singular; an empty list reads "0 cameras: 0 updated."
    const QString cameras = results.size() == 1 ? tr("1 camera") : tr("%1 cameras").arg(results.size());
    return tr("%1: %2.").arg(cameras, counts.join(QStringLiteral(", ")));
}

} // namespace lumen::cli

/*
 * Gathers per-camera update reports into one progress line. report stores each camera's latest
 * progress and finished marks a camera done, and each call redraws through the ProgressLine when
 * the line is shown. The line gives the count of cameras done, then how many are in each stage in
 * StageWords order, with one combined percentage over the cameras sending.
 */
#include "cli/UpdateProgressLine.h"

#include "cli/Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <cstdint>

namespace lumen::cli {

namespace {

using tasks::UpdateStage;

// The stages' words, in the order the line names them (Done counts as "done").
const std::array<std::pair<UpdateStage, const char*>, 6> StageWords = {{
    {UpdateStage::Checking, QT_TRANSLATE_NOOP("lumen::cli", "checking")},
    {UpdateStage::Sending, QT_TRANSLATE_NOOP("lumen::cli", "sending")},
    {UpdateStage::Installing, QT_TRANSLATE_NOOP("lumen::cli", "installing")},
    {UpdateStage::Restarting, QT_TRANSLATE_NOOP("lumen::cli", "restarting")},
    {UpdateStage::Confirming, QT_TRANSLATE_NOOP("lumen::cli", "confirming")},
    {UpdateStage::Waiting, QT_TRANSLATE_NOOP("lumen::cli", "waiting")},
}};

} // namespace

UpdateProgressLine::UpdateProgressLine(std::size_t cameras, std::ostream& err, bool shown)
    : cameras_(cameras), done_(cameras, false), line_(err), shown_(shown) {}

void UpdateProgressLine::report(std::size_t camera, const tasks::UpdateProgress& progress) {
    // An index beyond the camera count given at construction is ignored rather than growing the
    // vectors.
    if (camera >= cameras_.size())
        return;
    cameras_[camera] = progress;
    redraw();
}

void UpdateProgressLine::finished(std::size_t camera) {
    if (camera >= done_.size())
        return;
    done_[camera] = true;
    redraw();
}

void UpdateProgressLine::redraw() {
    if (!shown_)
        return;
    std::size_t done = 0;
    std::array<std::size_t, StageWords.size()> inStage{};
    // With 64-bit sums, held * 100 stays in range for large images. For example, two cameras
    // sending with 30 of 60 MB and 10 of 20 MB held give 40 of 80, which shows as 50%.
    std::uint64_t held = 0, size = 0; // over the cameras sending, for one percentage
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        const tasks::UpdateProgress& p = cameras_[i];
        // A camera counts as done once finished was called for it or its last report says Done, so
        // one whose reports stopped at an earlier stage still counts after finished.
        if (done_[i] || p.stage == UpdateStage::Done) {
            ++done;
            continue;
        }
        for (std::size_t s = 0; s < StageWords.size(); ++s)
            if (StageWords[s].first == p.stage)
                ++inStage[s];
        if (p.stage == UpdateStage::Sending) {
            held += p.bytesHeld;
            size += p.payloadSize;
        }
    }
    QStringList parts{tr("%1 done").arg(done)};
    for (std::size_t s = 0; s < StageWords.size(); ++s) {
        if (inStage[s] == 0)
            continue;
        // tr on the stored literal looks up the translation that QT_TRANSLATE_NOOP marked, in the
        // same "lumen::cli" context.
        QString part = QStringLiteral("%1 %2").arg(inStage[s]).arg(tr(StageWords[s].second));
        if (StageWords[s].first == UpdateStage::Sending && size > 0)
            part += QStringLiteral(" (%1%)").arg(held * 100 / size);
        parts << part;
    }
    line_.showText(tr("lumenstride: updating %1 cameras: %2").arg(cameras_.size()).arg(parts.join(", ")));
}

} // namespace lumen::cli

/*
 * Draws one status line on err that is rewritten in place by returning the carriage. show formats
 * the range-search counts with US English digit grouping and passes the text to showText, which
 * keeps the last line and its width between calls.
 */
#include "cli/ProgressLine.h"

#include "cli/Text.h"

#include <QLocale>
#include <ostream>

namespace lumen::cli {

void ProgressLine::show(const camera::RangeProgress& p) {
    const QLocale c = QLocale(QLocale::English, QLocale::UnitedStates);
    const QString asked = tr("lumenstride: searching the ranges: %1 of %2 addresses asked, %3 found")
                              .arg(c.toString(p.probed), c.toString(p.total))
                              .arg(p.found);
    // The last report, with nothing left, comes just before the line is wiped.
    showText(p.leftMs > 0 ? tr("%1, about %2 s left").arg(asked, c.toString(p.secondsLeft())) : asked);
}

void ProgressLine::showText(const QString& text) {
    const std::string line = text.toStdString();
    if (line == shown_)
        return;
    shown_ = line;
    err_ << '\r' << line;
    // A shorter line would leave the old tail visible, so after 40 characters a 25-character line
    // is followed by 15 spaces and then written again.
    if (line.size() < width_)
        err_ << std::string(width_ - line.size(), ' ') << '\r' << line;
    width_ = line.size();
    err_.flush();
}

} // namespace lumen::cli

/*
 * Builds one caption-and-box row. The label is named "Lbl" plus the box name after its first three
 * characters, so "TxtDNS1" gets "LblDNS1".
 */
#include "pages/CaptionedBox.h"

#include "forms/SimpleControls.h"

namespace lumen::pages {

forms::TextBox* captionedBox(QWidget* page, const QString& name, const QString& caption, QPoint at,
                             int captionWidth, int boxWidth) {
    auto* label = new forms::Label(QStringLiteral("Lbl") + name.mid(3), caption, page);
    label->setGeometry(at.x(), at.y(), captionWidth, FieldHeight);
    auto* box = new forms::TextBox(name, page);
    // The box starts exactly where the caption's width ends.
    box->setGeometry(at.x() + captionWidth, at.y(), boxWidth, FieldHeight);
    return box;
}

} // namespace lumen::pages

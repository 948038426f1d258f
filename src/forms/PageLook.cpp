/*
 * Builds the shared page furniture: a banner whose vertical layout holds the heading, an optional
 * subheading and a closing stretch, plus geometry for the button row and content area taken from
 * the page constants.
 */
#include "forms/PageLook.h"

#include "forms/Form.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace lumen::forms::look {

QWidget* addBanner(QWidget* window, const QString& heading, const QString& subheading) {
    auto* banner = new QWidget(window);
    banner->setObjectName(QStringLiteral("Banner"));
    // A window not yet sized gets the standard page width.
    banner->setGeometry(0, 0, window->width() > 0 ? window->width() : Form::PageWidth, BannerHeight);
    banner->setAutoFillBackground(true);
    QPalette colours = banner->palette();
    colours.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    colours.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(colours);

    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(Margin, 10, Margin, 10);
    layout->setSpacing(2);
    auto* title = new QLabel(heading, banner);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    if (!subheading.isEmpty()) {
        auto* line = new QLabel(subheading, banner);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    layout->addStretch();
    return banner;
}

void addCameraLine(QWidget* banner) {
    // Expects a banner made by addBanner, whose layout is a QVBoxLayout ending in a stretch.
    auto* layout = qobject_cast<QVBoxLayout*>(banner->layout());
    auto* line = new QLabel(banner);
    line->setObjectName(QString::fromLatin1(CameraLineName));
    line->setTextFormat(Qt::PlainText);
    // Before the stretch that closes the banner's layout.
    layout->insertWidget(layout->count() - 1, line);
}

QRect pageButton(int slot) {
    const int spacing = 12;
    const int right = Form::PageWidth - Margin;
    // Slot 2 ends at the right margin: on a 640-wide page right is 620, and three buttons with two
    // gaps take 324, so the slots start at 296, 408 and 520.
    const int left = right - 3 * ButtonWidth - 2 * spacing + slot * (ButtonWidth + spacing);
    return QRect(left, Form::PageHeight - Margin - ButtonHeight, ButtonWidth, ButtonHeight);
}

QRect pageContent() {
    const int top = BannerHeight + Margin;
    return QRect(Margin, top, Form::PageWidth - 2 * Margin,
                 Form::PageHeight - top - 2 * Margin - ButtonHeight);
}

} // namespace lumen::forms::look

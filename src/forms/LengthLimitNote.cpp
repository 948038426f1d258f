#include "forms/LengthLimitNote.h"

#include "forms/Form.h"
#include "forms/SimpleControls.h"

#include <QEvent>
#include <QToolTip>
#include <algorithm>

namespace lumen::forms {

LengthLimitNote* LengthLimitNote::attach(TextBox& box, int limit, Texts texts) {
    return new LengthLimitNote(box, limit, std::move(texts));
}

QString LengthLimitNote::noteName(const QString& boxName) {
    const QString stem = boxName.startsWith(QLatin1String("Txt")) ? boxName.mid(3) : boxName;
    return QStringLiteral("Lbl") + stem + QStringLiteral("Limit");
}

LengthLimitNote::LengthLimitNote(TextBox& box, int limit, Texts texts)
    : QObject(&box), box_(box), limit_(limit), texts_(std::move(texts)) {
    box_.setMaxTypedLength(limit_);
    box_.setAccessibleDescription(texts_.description);

    // On the window rather than beside the box in its parent: a box inside a frame or a layout may
    // have no room around it there.
    note_ = new Label(noteName(box_.objectName()), texts_.note, box_.window());
    note_->setAutoFillBackground(true);
    note_->setPalette(QToolTip::palette());
    note_->setBackgroundRole(QPalette::ToolTipBase);
    note_->setForegroundRole(QPalette::ToolTipText);
    note_->setFrameShape(QFrame::Box);
    note_->setMargin(2);
    note_->hide();

    connect(&box_, &QLineEdit::textChanged, this, [this] { update(); });
    connect(&box_, &TextBox::lengthRefused, this, [this](bool typed) { refused(typed); });
    box_.installEventFilter(this);
}

bool LengthLimitNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && note_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (note_->isVisible())
                place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LengthLimitNote::update() {
    if (!note_)
        return;
    const bool full = box_.text().size() >= limit_;
    const bool show = full && box_.hasFocus() && box_.isEnabled() && !box_.isReadOnly();
    if (show == note_->isVisible())
        return;
    if (show) {
        place();
        note_->raise();
    }
    note_->setVisible(show);
}

// Just below the box, its left edge with the box's, or its right edge when there is no room to the
// right, kept inside the window; above the box when there is no room below.
void LengthLimitNote::place() {
    QWidget& window = *note_->parentWidget();
    note_->adjustSize();
    const QPoint topLeft = box_.mapTo(&window, QPoint(0, 0));
    int x = topLeft.x();
    if (x + note_->width() > window.width())
        x = topLeft.x() + box_.width() - note_->width();
    x = std::clamp(x, 0, std::max(0, window.width() - note_->width()));
    int y = topLeft.y() + box_.height() + 1;
    if (y + note_->height() > window.height())
        y = topLeft.y() - note_->height() - 1;
    note_->move(x, y);
}

void LengthLimitNote::refused(bool typed) {
    if (typed) {
        update();
        return;
    }
    if (Form* form = Form::of(&box_))
        form->app().services().messages->MsgBox(texts_.refusal, msgbox::Exclamation, texts_.title);
}

} // namespace lumen::forms

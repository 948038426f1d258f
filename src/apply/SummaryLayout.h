#pragma once
// The look of the confirmation pages: a column of captions, each with the label that shows its
// value, and the closing sentence below, with Back and Restart in bold.

#include "forms/SimpleControls.h"

#include <QPoint>

namespace lumen::apply {

class SummaryColumn {
public:
    // The first caption's top-left corner is at `at`.
    SummaryColumn(QWidget* page, QPoint at, int captionWidth = 110, int valueWidth = 170);
    // Adds the caption and returns the value label, named `name`.
    forms::Label* add(const QString& name, const QString& caption);
    // The y just below the last row.
    int bottom() const { return next_.y(); }

private:
    QWidget* page_;
    QPoint next_;
    int captionWidth_;
    int valueWidth_;
};

// "The Setup Wizard has completed. ..." across the page, its top at y.
forms::Label* addClosingSentence(QWidget* page, int y);

// The Back and Restart buttons of a confirmation page, in their places and tab order.
struct ConfirmationButtons {
    forms::CommandButton* back;
    forms::CommandButton* restart;
};
ConfirmationButtons addConfirmationButtons(QWidget* page);

} // namespace lumen::apply

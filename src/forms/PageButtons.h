#pragma once
// Back, Next and Exit of a settings page, made in one place so that every page has them in the same
// slots (look::pageButton 0, 1, 2) with Next as the default button (Enter clicks it). Each page names
// its Exit as its handlers do (CmdExit, or ComExit on the wireless pages); the page sets the tab order.

#include "forms/SimpleControls.h"

namespace lumen::forms {

class Form;

struct PageButtons {
    CommandButton* back;
    CommandButton* next;
    CommandButton* exit;
};

PageButtons addPageButtons(Form& page, const QString& exitName = QStringLiteral("CmdExit"));

} // namespace lumen::forms

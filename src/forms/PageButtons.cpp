/*
 * Creates the Back, Next and Exit command buttons as children of a page and places them in slots
 * 0, 1 and 2.
 */
#include "forms/PageButtons.h"

#include "forms/Form.h"
#include "forms/PageLook.h"

#include <QCoreApplication>

namespace lumen::forms {

PageButtons addPageButtons(Form& page, const QString& exitName) {
    // All three captions are translated under the PageButtons context.
    const auto caption = [](const char* text) { return QCoreApplication::translate("PageButtons", text); };
    PageButtons buttons{};
    buttons.back = new CommandButton(QStringLiteral("CmdBack"), caption("Back"), &page);
    buttons.next = new CommandButton(QStringLiteral("CmdNext"), caption("Next"), &page);
    page.setDefaultButton(buttons.next);
    buttons.exit = new CommandButton(exitName, caption("Exit"), &page);
    buttons.back->setGeometry(look::pageButton(0));
    buttons.next->setGeometry(look::pageButton(1));
    buttons.exit->setGeometry(look::pageButton(2));
    return buttons;
}

} // namespace lumen::forms

/*
 * Attaches a length-limit note to a password box, using MaxPasswordLength, three texts that state
 * that limit and the program's message title.
 */
#include "app/PasswordLength.h"

#include "app/WizardState.h"
#include "forms/LengthLimitNote.h"

#include <QCoreApplication>

namespace lumen::app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PasswordLength", text);
}

} // namespace

void limitPasswordLength(forms::TextBox& box) {
    // The paste message uses %1 several times; one arg call fills them all, since QString::arg
    // replaces every lowest-numbered marker.
    forms::LengthLimitNote::attach(
        box, MaxPasswordLength,
        {tr("Passwords have at most %1 characters.").arg(MaxPasswordLength),
         tr("At most %1 characters: the camera does not accept a longer password.").arg(MaxPasswordLength),
         tr("The pasted text was not entered: it would make the password longer than %1 characters, "
            "and the camera accepts no more than %1.\r\n"
            "Type or paste a password of at most %1 characters.")
             .arg(MaxPasswordLength),
         QString::fromLatin1(kMsgTitle)});
}

} // namespace lumen::app

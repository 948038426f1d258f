/*
 * Shows a fixed-size Yes/No dialog that asks whether to change the selected camera's IP address.
 * The constructor stacks three things: the camera line, a framed word-wrapped prompt and a button
 * row. Yes shows the login-check form and unloads this dialog. No, and through the header the
 * close box too, only unloads it.
 */
#include "apply/FrmMessage.h"

#include "app/FrmMain.h"
#include "apply/DialogLook.h"
#include "apply/FrmChackPassWord.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lumen::apply {

QString FrmMessage::prompt() {
    return QStringLiteral(
               "Your camera's IP Address may be invalid. Please change your camera's IP Address to "
               "match your network settings, or you will be unable to connect to the camera.") +
           QString(84, QLatin1Char(' ')) + QStringLiteral("Would you like to change the IP Address now?");
}

FrmMessage::FrmMessage(forms::FormApplication& app) : Form(app, Name, QString::fromLatin1(kDialogCaption)) {
    Frame1 = new forms::Frame(QStringLiteral("Frame1"), QString(), this);
    Label2 = new forms::Label(QStringLiteral("Label2"), prompt(), Frame1);
    Label2->setWordWrap(true);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label2);

    CmdYes = new forms::CommandButton(QStringLiteral("CmdYes"), QStringLiteral("Yes"), this);
    CmdNo = new forms::CommandButton(QStringLiteral("CmdNo"), QStringLiteral("No"), this);
    // Yes is the default button, so Enter answers Yes.
    setDefaultButton(CmdYes);
    leaveOnEscape();
    CmdYes->onClick([this] { CmdYes_Click(); });
    CmdNo->onClick([this] { CmdNo_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->setSpacing(DialogSpacing);
    layout->addWidget(cameraLine(this));
    // The stretch factor 1 gives the frame all the extra height, so the camera line and the button
    // row keep their natural size.
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttonRow({CmdYes, CmdNo}));
    setTabOrder(CmdYes, CmdNo);
    useFixedSize(460, 236);
    // The repair is for the camera chosen in the list: the list must not change under the dialog.
    holdBehind(QString::fromLatin1(app::FrmMain::Name));
}

void FrmMessage::CmdYes_Click() {
    // The login check is shown before this dialog is unloaded, so one of the two forms is loaded
    // at every step.
    app().show(QString::fromLatin1(FrmChackPassWord::Name));
    app().unload(QString::fromLatin1(Name));
}

void FrmMessage::CmdNo_Click() {
    app().unload(QString::fromLatin1(Name));
}

} // namespace lumen::apply

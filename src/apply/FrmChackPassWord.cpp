/*
 * Asks for the administrator login of the address repair and checks it with the selected camera
 * before the address may be changed. The constructor lays out the ID and password fields with OK
 * and Cancel and prefills the last administrator ID. CmdYes_Click runs the check on the login_
 * runner with copies of the typed values and of the selected camera's MAC, IP and login info, so
 * the work reads no dialog state. loginChecked gets the answer back on the user-interface thread.
 * On acceptance it points CamTemp at that camera and account, opens FrmChangeIPAddress with the
 * account and unloads this dialog. setChecking locks the input for the length of the check.
 */
#include "apply/FrmChackPassWord.h"

#include "app/FrmMain.h"
#include "app/LastAdminID.h"
#include "app/LoginRefusal.h"
#include "app/PasswordLength.h"
#include "apply/DialogLook.h"
#include "apply/FrmChangeIPAddress.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace lumen::apply {

FrmChackPassWord::FrmChackPassWord(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QString::fromLatin1(kDialogCaption)), state_(state) {
    SSFrame1 = new forms::Frame(QStringLiteral("SSFrame1"), QString(), this);
    Label2 = new forms::Label(QStringLiteral("Label2"), QStringLiteral("Enter Admin ID : "), SSFrame1);
    Text1 = new forms::TextBox(QStringLiteral("Text1"), SSFrame1);
    Label1 = new forms::Label(QStringLiteral("Label1"), QStringLiteral("Enter Password :"), SSFrame1);
    TxtPassWord = new forms::TextBox(QStringLiteral("TxtPassWord"), SSFrame1);
    TxtPassWord->setPasswordChar(QLatin1Char('*'));
    app::limitPasswordLength(*TxtPassWord);
    Label2->setBuddy(Text1);
    Label1->setBuddy(TxtPassWord);
    auto* fields = new QGridLayout(SSFrame1);
    fields->setHorizontalSpacing(DialogSpacing);
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(TxtPassWord, 1, 1);

    SSFrame2 = new forms::Frame(QStringLiteral("SSFrame2"), QString(), this);
    SSFrame2->setFlat(true);
    CmdYes = new forms::CommandButton(QStringLiteral("CmdYes"), QStringLiteral("OK"), this);
    CmdCancel = new forms::CommandButton(QStringLiteral("CmdCancel"), QStringLiteral("Cancel"), this);
    setDefaultButton(CmdYes);
    leaveOnEscape();
    CmdYes->onClick([this] { CmdYes_Click(); });
    CmdCancel->onClick([this] { CmdCancel_Click(); });
    auto* buttons = buttonRow({CmdYes, CmdCancel});
    buttons->setContentsMargins(0, 0, 0, 0);
    SSFrame2->setLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->setSpacing(DialogSpacing);
    layout->addWidget(cameraLine(this));
    layout->addWidget(SSFrame1, 1);
    layout->addWidget(SSFrame2);
    setTabOrder(Text1, TxtPassWord);
    setTabOrder(TxtPassWord, CmdYes);
    setTabOrder(CmdYes, CmdCancel);
    app::fillPreviousAdminID(state_, *Text1);
    // With the ID already there, the password is what is left to type.
    (Text1->text().isEmpty() ? Text1 : TxtPassWord)->setFocus();
    useFixedSize(380, 196);
    // The repair is for the camera chosen in the list: the list must not change under the dialog.
    holdBehind(QString::fromLatin1(app::FrmMain::Name));
}

void FrmChackPassWord::CmdYes_Click() {
    const QString id = Text1->text();
    const QString password = TxtPassWord->text();
    setChecking(true);
    login_.start(
        [this, id, password, mac = state_.SelCamMAC, ip = state_.SelCamIP,
         loginInfo = state_.SelCamLoginInfo](tasks::Worker& worker) {
            camera::CameraAccess& camera = worker.cam();
            camera.RemoteMAC(mac);
            camera.RemoteIP(ip);
            camera.UseLoginInfo(0, loginInfo);
            // Only -1 from CheckLogin counts as accepted; any other value leads to the refusal
            // text.
            const bool accepted = camera.CheckLogin(id, password) == -1;
            // A silent or locked camera is no reason to doubt the password: say what happened instead.
            const QString refusal =
                accepted
                    ? QString()
                    : app::loginRefusalText(
                          camera, QStringLiteral("Password Error . Please Re-Enter The Correct Password"));
            worker.report([=, this] { loginChecked(id, password, accepted, refusal); });
        },
        [this](std::exception_ptr failure) {
            // A null failure means the work ended normally, and loginChecked has then already
            // unlocked the fields. On an error the fields are unlocked before the rethrow, so the
            // dialog stays usable.
            if (!failure)
                return;
            setChecking(false);
            std::rethrow_exception(failure);
        });
}

void FrmChackPassWord::loginChecked(const QString& id, const QString& password, bool accepted,
                                    const QString& refusal) {
    setChecking(false);
    if (!accepted) {
        MsgBox(refusal, forms::msgbox::Critical, state_.MsgTitle);
        return;
    }
    // The check ran on the runner's camera; CamTemp is now set to the same camera and given the
    // accepted account.
    camera::CameraAccess& CamTemp = *app().form<app::FrmMain>().CamTemp;
    CamTemp.RemoteMAC(state_.SelCamMAC);
    CamTemp.RemoteIP(state_.SelCamIP);
    CamTemp.UseLoginInfo(0, state_.SelCamLoginInfo);
    CamTemp.LoginID(id);
    CamTemp.LoginPassword(password);
    app::rememberAdminID(services(), id);
    // The next dialog is shown and given the account before this one unloads itself, so it is
    // already open when this one goes.
    app().show(QString::fromLatin1(FrmChangeIPAddress::Name));
    app().form<FrmChangeIPAddress>().useAccount(id, password);
    app().unload(QString::fromLatin1(Name));
}

// During the check the fields are read-only and OK is disabled; Cancel stays enabled.
void FrmChackPassWord::setChecking(bool checking) {
    setMousePointer(checking ? forms::Pointer::Working : forms::Pointer::Default);
    Text1->setReadOnly(checking);
    TxtPassWord->setReadOnly(checking);
    CmdYes->setEnabled(!checking);
}

// Leaves without contacting the camera; the close box ends up here too.
void FrmChackPassWord::CmdCancel_Click() {
    app().unload(QString::fromLatin1(Name));
}

} // namespace lumen::apply

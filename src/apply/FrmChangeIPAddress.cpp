#include "apply/FrmChangeIPAddress.h"

#include "app/AddressFields.h"
#include "app/FormatMAC.h"
#include "app/FrmMain.h"
#include "app/Text.h"
#include "apply/DialogLook.h"
#include "apply/ReturnCheck.h"
#include "camera/CameraError.h"
#include "tasks/AddressProbe.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace lumen::apply {

FrmChangeIPAddress::FrmChangeIPAddress(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QString::fromLatin1(kDialogCaption)), state_(state) {
    Frame2 = new forms::Frame(QStringLiteral("Frame2"), QString(), this);
    Label1 = new forms::Label(QStringLiteral("Label1"), QStringLiteral("Change IP Address"), Frame2);
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    Label1->setFont(heading);
    auto* headingLayout = new QVBoxLayout(Frame2);
    headingLayout->addWidget(Label1);

    Frame1 = new forms::Frame(QStringLiteral("Frame1"), QString(), this);
    Label4 = new forms::Label(QStringLiteral("Label4"), QStringLiteral("IP Address "), Frame1);
    Text1 = new forms::TextBox(QStringLiteral("Text1"), Frame1);
    Label5 = new forms::Label(QStringLiteral("Label5"), QStringLiteral("Subnet Mask"), Frame1);
    Text2 = new forms::TextBox(QStringLiteral("Text2"), Frame1);
    Label6 = new forms::Label(QStringLiteral("Label6"), QStringLiteral("Gateway"), Frame1);
    Text3 = new forms::TextBox(QStringLiteral("Text3"), Frame1);
    auto* fields = new QGridLayout(Frame1);
    fields->setHorizontalSpacing(DialogSpacing);
    const std::array<std::pair<forms::Label*, forms::TextBox*>, 3> rows = {
        {{Label4, Text1}, {Label5, Text2}, {Label6, Text3}}};
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        rows[row].first->setBuddy(rows[row].second);
        fields->addWidget(rows[row].first, row, 0);
        fields->addWidget(rows[row].second, row, 1);
    }

    LblRouted = new forms::Label(QStringLiteral("LblRouted"), routedNote(), this);
    LblRouted->setWordWrap(true);
    LblRouted->hide();

    CmdOk = new forms::CommandButton(QStringLiteral("CmdOk"), QStringLiteral("OK"), this);
    CmdOk->onClick([this] { CmdOk_Click(); });
    setDefaultButton(CmdOk);
    leaveOnEscape();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->setSpacing(DialogSpacing);
    layout->addWidget(cameraLine(this));
    layout->addWidget(Frame2);
    layout->addWidget(Frame1, 1);
    layout->addWidget(LblRouted);
    layout->addLayout(buttonRow({CmdOk}));
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, CmdOk);
    Text1->setFocus();
    useFixedSize(360, 276);
    // The repair is for the camera chosen in the list: the list must not change under the dialog.
    holdBehind(QString::fromLatin1(app::FrmMain::Name));
}

QString FrmChangeIPAddress::routedNote() {
    return tr("This camera was found by searching addresses, perhaps behind a router, so the new address "
              "is sent to it at its current address. If another device holds that address too, the "
              "camera may not get it: then connect this computer to the camera's own network segment "
              "and search again.");
}

void FrmChangeIPAddress::Form_Load() {
    if (state_.SelCamFoundByRange != 0) {
        LblRouted->show();
        useFixedSize(360, 340);
    }
    Text1->setText(state_.SelCamIP);
    Text2->setText(state_.SelCamSubnetMask);
    Text3->setText(state_.SelCamGateway);
}

void FrmChangeIPAddress::CloseBox_Click() {
    app().unload(QString::fromLatin1(Name));
}

void FrmChangeIPAddress::useAccount(const QString& id, const QString& password) {
    loginId_ = id;
    loginPassword_ = password;
}

QString FrmChangeIPAddress::waitCancelledText(const QString& mac, const QString& ip) {
    return tr("You stopped the wait for the camera %1. It was given the new address %2 and restarted, but "
              "whether it is back at %2 was not checked.\r\n"
              "Give it a minute to start, then click Search in the main window: it should be listed at %2.")
        .arg(app::FormatMAC(mac), ip);
}

void FrmChangeIPAddress::reject(forms::TextBox& field, const QString& message) {
    MsgBox(message, forms::msgbox::Critical, state_.MsgTitle);
    field.setFocus();
    selectFocusedText();
}

void FrmChangeIPAddress::CmdOk_Click() {
    // A malformed address sent to the camera would cut it off the network.
    const app::AddressFields fields(
        rules_, [this](forms::TextBox& box, const QString& message) { reject(box, message); });
    const std::optional<app::NewAddress> accepted = fields.check(*Text1, *Text2, *Text3);
    if (!accepted)
        return;
    setMousePointer(forms::Pointer::Working);
    CmdOk->setEnabled(false);
    probe_.start(
        [this, address = *accepted](tasks::Worker& worker) {
            worker.report([this, address, use = tasks::addressUse(worker.cam(), address.ip)] {
                addressProbed(address, use);
            });
        },
        [this](std::exception_ptr failure) {
            CmdOk->setEnabled(true);
            if (failure)
                std::rethrow_exception(failure);
        });
}

void FrmChangeIPAddress::addressProbed(const app::NewAddress& address, camera::AddressUse use) {
    const auto& [ip, mask, gateway] = address;
    if (use != camera::AddressUse::Free) {
        setMousePointer(forms::Pointer::Default);
        reject(*Text1, tasks::addressRefusal(use, ip));
        return;
    }

    // The new address and the restart go out on the runner too, in the session the login check opened.
    CmdOk->setEnabled(false);
    // The work owns copies of what it uses: the dialog may be closed while it runs.
    write_.start(
        [this, address, mac = state_.SelCamMAC, oldIp = state_.SelCamIP, loginInfo = state_.SelCamLoginInfo,
         id = loginId_, password = loginPassword_](tasks::Worker& worker) {
            camera::CameraAccess& camera = worker.cam();
            camera.RemoteMAC(mac);
            camera.RemoteIP(oldIp);
            camera.UseLoginInfo(0, loginInfo);
            camera.LoginID(id);
            camera.LoginPassword(password);
            camera.SetNetwork(address.ip, address.mask, address.gateway);
            camera.Restart(1, 0);
            worker.report([this, address] { addressWritten(address); });
        },
        [this, address](std::exception_ptr failure) {
            CmdOk->setEnabled(true);
            if (failure) {
                setMousePointer(forms::Pointer::Default);
                if (!foundAfterSilence(failure, address))
                    std::rethrow_exception(failure);
            }
        });
}

// A camera that fell silent between the new address and the restart may have lost power, and then
// forgot the new address, or restarted with it: it is looked for at both addresses, and the message
// says where it answers and what it holds. False when it was not a silence, or the camera stayed away.
bool FrmChangeIPAddress::foundAfterSilence(const std::exception_ptr& failure,
                                           const app::NewAddress& address) {
    try {
        std::rethrow_exception(failure);
    } catch (const camera::CameraError& error) {
        if (!error.unanswered())
            return false;
    } catch (...) {
        return false;
    }
    const auto& [ip, mask, gateway] = address;
    ReturnCheck check(app(), state_.SelCamMAC, tasks::Written{app::TrimSpaces(ip), mask, gateway, {}},
                      std::nullopt, state_.SelCamFoundByRange != 0);
    check.afterSilence(app::TrimSpaces(state_.SelCamIP));
    if (!check.waitAtMost(ReturnCheck::LongestWaitMs) || !check.found())
        return false;
    state_.SelCamIP = check.foundAt();
    state_.cameraMoved(state_.SelCamMAC, check.foundAt());
    reopenMainWindow();
    check.report(state_.MsgTitle);
    return true;
}

void FrmChangeIPAddress::reopenMainWindow() {
    forms::FormApplication& windows = app();
    windows.unload(QString::fromLatin1(app::FrmMain::Name));
    windows.show(QString::fromLatin1(app::FrmMain::Name));
    windows.unload(QString::fromLatin1(Name));
    setMousePointer(forms::Pointer::Default);
}

void FrmChangeIPAddress::addressWritten(const app::NewAddress& address) {
    const auto& [ip, mask, gateway] = address;
    // Only once the camera has taken the settings: after a failure the camera still has its old
    // address, and OK must reach it there again.
    state_.SelCamIP = ip;
    state_.SelCamSubnetMask = mask;
    state_.SelCamGateway = gateway;
    state_.cameraMoved(state_.SelCamMAC, app::TrimSpaces(ip));

    // As long as the wizard waits after its restart, in the sleeper's wait window (the time left and
    // Cancel; the windows keep painting). It ends as soon as the camera answers at its new address.
    const QString newIp = app::TrimSpaces(ip);
    ReturnCheck check(app(), state_.SelCamMAC, tasks::Written{newIp, mask, gateway, {}}, std::nullopt,
                      state_.SelCamFoundByRange != 0);
    const bool waited = check.waitAtMost(ReturnCheck::LongestWaitMs);
    // Answering at another address, it did not take the new one (it lost it in a power cut).
    if (check.found()) {
        state_.SelCamIP = check.foundAt();
        state_.cameraMoved(state_.SelCamMAC, check.foundAt());
    }

    forms::FormApplication& windows = app();
    const QString mac = state_.SelCamMAC;
    reopenMainWindow();
    check.report(state_.MsgTitle);
    // After Cancel the wizard's pages leave it at the list's status note. Here nothing else tells the
    // user that the camera already has its new address: the message says so, and how to find it.
    if (!waited)
        windows.services().messages->MsgBox(waitCancelledText(mac, newIp), forms::msgbox::Information,
                                            state_.MsgTitle);
}

} // namespace lumen::apply

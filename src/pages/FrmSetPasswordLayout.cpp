// Where the account page's controls sit: the login row, and below it the two "Change" groups,
// the new-ID group on the left and the new-password group on the right.

#include "app/PasswordLength.h"
#include "forms/PageButtons.h"
#include "forms/PageLook.h"
#include "pages/CaptionedBox.h"
#include "pages/FrmSetPassword.h"

#include <array>

namespace lumen::pages {

namespace {

constexpr int ColumnWidth = 290;
constexpr int ColumnGap = 20;
constexpr int CaptionWidth = 110;
constexpr int BoxWidth = 150;
constexpr int LoginTop = forms::look::BannerHeight + 36;
constexpr int GroupTop = LoginTop + 64;
// Each row of a group leaves room below its box for the note of a full password box.
constexpr int RowStep = FieldHeight + 30;
constexpr int GroupHeight = 48 + 2 * RowStep;
constexpr int Inset = 14;

int columnLeft(int column) {
    return forms::look::Margin + column * (ColumnWidth + ColumnGap);
}

// The group's frame, its tick box at the left of the "Change" heading; returns the tick box.
forms::CheckBox* changeGroup(QWidget* page, const QString& frameName, const QString& checkName, int column) {
    auto* frame = new forms::Frame(frameName, QString(), page);
    frame->setGeometry(columnLeft(column), GroupTop, ColumnWidth, GroupHeight);
    auto* tick = new forms::CheckBox(checkName, QString(), page);
    tick->setGeometry(columnLeft(column) + Inset, GroupTop + 10, 22, FieldHeight);
    auto* heading =
        new forms::Label(QStringLiteral("LblChange") + checkName.mid(3), QStringLiteral("Change"), page);
    heading->setGeometry(columnLeft(column) + Inset + 24, GroupTop + 10, 120, FieldHeight);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    return tick;
}

forms::TextBox* groupField(QWidget* page, const QString& name, const QString& caption, int column, int row) {
    const QPoint at(columnLeft(column) + Inset, GroupTop + 48 + row * RowStep);
    return captionedBox(page, name, caption, at, CaptionWidth - Inset, BoxWidth);
}

} // namespace

void FrmSetPassword::buildLayout() {
    usePageSize();
    forms::look::addCameraLine(forms::look::addBanner(
        this, tr("Admin ID and Password"),
        QStringLiteral("Set up an Admin ID and Password to secure your camera. Click Next "
                       "to continue.")));

    // Frames first, so that the controls placed over them are drawn on top.
    ChkUserName = changeGroup(this, QStringLiteral("FraChangeID"), QStringLiteral("ChkUserName"), 0);
    ChkPassword = changeGroup(this, QStringLiteral("FraChangePassword"), QStringLiteral("ChkPassword"), 1);

    TxtOldSysAdminID = captionedBox(this, QStringLiteral("TxtOldSysAdminID"), QStringLiteral("Admin ID:"),
                                    QPoint(columnLeft(0), LoginTop), CaptionWidth, BoxWidth);
    TxtOldSysAdminID->setMaxTypedLength(12);
    TxtOldPassword = captionedBox(this, QStringLiteral("TxtOldPassword"), QStringLiteral("Password:"),
                                  QPoint(columnLeft(1), LoginTop), CaptionWidth, BoxWidth);
    TxtOldPassword->setPasswordChar(QLatin1Char('*'));
    app::limitPasswordLength(*TxtOldPassword);

    ChkUserName->setEnabled(false);
    TxtNewUserName = groupField(this, QStringLiteral("TxtNewUserName"), QStringLiteral("New ID:"), 0, 0);
    TxtUserNameReconfirm =
        groupField(this, QStringLiteral("TxtUserNameReconfirm"), QStringLiteral("Reconfirm:"), 0, 1);
    for (forms::TextBox* box : {TxtNewUserName, TxtUserNameReconfirm}) {
        box->setMaxTypedLength(12);
        box->setEnabled(false);
    }

    TxtNewPassword =
        groupField(this, QStringLiteral("TxtNewPassword"), QStringLiteral("New Password:"), 1, 0);
    TxtReconfirm = groupField(this, QStringLiteral("TxtReconfirm"), QStringLiteral("Reconfirm:"), 1, 1);
    for (forms::TextBox* box : {TxtNewPassword, TxtReconfirm}) {
        box->setPasswordChar(QLatin1Char('*'));
        app::limitPasswordLength(*box);
    }

    const forms::PageButtons buttons = forms::addPageButtons(*this);
    CmdBack = buttons.back;
    CmdNext = buttons.next;
    CmdExit = buttons.exit;

    const std::array<QWidget*, 11> tabOrder = {
        TxtOldSysAdminID, TxtOldPassword, ChkPassword, TxtNewPassword, TxtReconfirm,        CmdBack,
        CmdNext,          CmdExit,        ChkUserName, TxtNewUserName, TxtUserNameReconfirm};
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

} // namespace lumen::pages

/*
 * Builds and drives the fixture's program. The constructor turns off the main list's self-refresh
 * in the recording settings. create wires the fake segment, or a given factory, into a new Program
 * with every window registered. The walk helpers chain start, wizard, login and the address page,
 * asserting the visible form at each stop. The "new" readers keep a counter each, so every call
 * returns only what arrived since the previous call.
 */
#include "kit/GuiTest.h"

#include "app/RefreshSettings.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QCoreApplication>

namespace lumen::test {

GuiTest::~GuiTest() {
    // The program goes first so that windows its teardown queued for deletion are flushed by
    // settle while QApplication is still alive.
    program.reset();
    settle();
}

GuiTest::GuiTest() {
    app::rememberRefreshOn(rec.settings.get(), false);
}

void GuiTest::create(camera::CameraAccessFactory cameras) {
    // The fake segment's instances search where the program's interface choice says, as the real
    // camera factory's do.
    segment.chosenInterfaces = [network = rec.network] { return network->chosen(); };
    // An empty factory falls back to the fake segment's own one.
    program = std::make_unique<app::Program>(rec.bundle(cameras ? std::move(cameras) : segment.factory()),
                                             wizard::registerWindows);
}

void GuiTest::start(camera::CameraAccessFactory cameras) {
    create(std::move(cameras));
    program->start();
}

void GuiTest::startWizard(int row) {
    start();
    main().List->userClickRow(row);
    main().CmdWizard->click();
    ASSERT_EQ(visible(), QStringList{"FrmSetPassword"});
}

void GuiTest::login(const QString& id, const QString& password, const QString& newPassword) {
    account().TxtOldSysAdminID->userType(id);
    account().TxtOldPassword->userType(password);
    // isNull, not isEmpty: only the default QString() skips the new password, so an explicit empty
    // string still ticks the box and types empty entries.
    if (!newPassword.isNull()) {
        account().ChkPassword->click();
        account().TxtNewPassword->userType(newPassword);
        account().TxtReconfirm->userType(newPassword);
    }
    account().CmdNext->click();
}

void GuiTest::reachConfirmation() {
    startWizard();
    login();
    address().CmdNext->click();
    ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
}

void GuiTest::settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList GuiTest::visible() {
    return program->forms.visibleForms();
}

QString GuiTest::focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

GuiTest::Rows GuiTest::rows() {
    Rows all;
    const forms::ListBox& list = *main().List;
    for (int r = 0; r < list.RowCount(); ++r)
        all.push_back(
            {list.CellText(r, 0).trimmed(), list.CellText(r, 1).trimmed(), list.CellText(r, 2).trimmed()});
    return all;
}

QStringList GuiTest::messages() {
    QStringList texts;
    for (const forms::RecordedMessage& m : rec.messages->shown)
        texts << m.text;
    return texts;
}

QStringList GuiTest::newMessages() {
    QStringList texts;
    // Starts past what earlier calls returned: with 3 seen and 5 shown now, this returns entries 3
    // and 4 and records 5.
    for (std::size_t i = seenMessages_; i < rec.messages->shown.size(); ++i)
        texts << rec.messages->shown[i].text;
    seenMessages_ = rec.messages->shown.size();
    return texts;
}

QStringList GuiTest::newRequests() {
    // mid returns an empty list when nothing was added since the last call.
    QStringList requests = segment.journal.mid(seenRequests_);
    seenRequests_ = segment.journal.size();
    return requests;
}

} // namespace lumen::test

/*
 * Runs the network address page. The constructor lays out five captioned boxes and the page
 * buttons, Form_Load fills the boxes from the wizard state, and Next goes through checkFields and
 * then checkNoClash. checkNoClash accepts an unchanged address at once and refuses one already
 * shown in the main window's list. For any other address it starts a background probe whose report
 * returns in addressProbed. acceptPage is the only place the typed values are written back to the
 * state, trimmed, before the next page is shown. setProbing locks the boxes and Back/Next while
 * the probe is out.
 */
#include "pages/FrmSetIPAddress.h"

#include "app/AddressFields.h"
#include "app/FrmMain.h"
#include "app/Text.h"
#include "forms/PageButtons.h"
#include "forms/PageLook.h"
#include "pages/CaptionedBox.h"
#include "tasks/AddressProbe.h"

#include <array>
#include <memory>

namespace lumen::pages {

FrmSetIPAddress::FrmSetIPAddress(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addCameraLine(forms::look::addBanner(
        this, QStringLiteral("Set IP Address"),
        tr("Enter the network settings the camera will use. Click Next to continue.")));

    const int captionWidth = 150;
    const int boxWidth = 170;
    const int left = forms::look::pageContent().left() + 80;
    const int top = forms::look::pageContent().top() + 16;
    const int rowHeight = FieldHeight + 16;
    // Each row's box name and caption; this order sets the rows top to bottom and the indexes 0 to
    // 4 that the members take below.
    const std::array<std::pair<const char*, const char*>, 5> fields = {{{"TxtIPAddress", "IP Address"},
                                                                        {"TxtSubnetMask", "Subnet Mask"},
                                                                        {"TxtGateway", "Default Gateway"},
                                                                        {"TxtDNS1", "DNS 1"},
                                                                        {"TxtDNS2", "DNS 2"}}};
    std::array<forms::TextBox*, 5> boxes{};
    for (std::size_t row = 0; row < fields.size(); ++row) {
        boxes[row] = captionedBox(
            this, QString::fromLatin1(fields[row].first), QString::fromLatin1(fields[row].second),
            QPoint(left, top + static_cast<int>(row) * rowHeight), captionWidth, boxWidth);
        boxes[row]->setMaxTypedLength(15);
    }
    TxtIPAddress = boxes[0];
    TxtSubnetMask = boxes[1];
    TxtGateway = boxes[2];
    TxtDNS1 = boxes[3];
    TxtDNS2 = boxes[4];

    const forms::PageButtons buttons = forms::addPageButtons(*this);
    CmdBack = buttons.back;
    CmdNext = buttons.next;
    CmdExit = buttons.exit;

    // Tab goes down the five boxes, then to Back, Next and Exit; each step of the loop links one
    // widget to the next.
    const std::array<QWidget*, 8> tabOrder = {TxtIPAddress, TxtSubnetMask, TxtGateway, TxtDNS1,
                                              TxtDNS2,      CmdBack,       CmdNext,    CmdExit};
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdNext->onClick([this] { CmdNext_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
}

// Only on creation: afterwards the boxes keep what the user typed, across Back and Next.
void FrmSetIPAddress::Form_Load() {
    TxtIPAddress->setText(state_.NewIPAddress);
    TxtSubnetMask->setText(state_.NewSubnetMask);
    TxtGateway->setText(state_.NewGateway);
    TxtDNS1->setText(state_.NewDNS1);
    TxtDNS2->setText(state_.NewDNS2);
}

void FrmSetIPAddress::CmdNext_Click() {
    // A failed field check has already shown its message, so the clash check runs only once all
    // five fields pass.
    if (checkFields())
        checkNoClash();
}

void FrmSetIPAddress::acceptPage() {
    // The trimmed text, not the raw box text, is what the state and the later pages see.
    state_.NewIPAddress = app::TrimSpaces(TxtIPAddress->text());
    state_.NewSubnetMask = app::TrimSpaces(TxtSubnetMask->text());
    state_.NewGateway = app::TrimSpaces(TxtGateway->text());
    state_.NewDNS1 = app::TrimSpaces(TxtDNS1->text());
    state_.NewDNS2 = app::TrimSpaces(TxtDNS2->text());

    // Only a CamIsWireless of exactly 1 leads to the wireless page; any other value leads to the
    // wired confirmation page.
    app().show(state_.CamIsWireless == 1 ? QStringLiteral("FrmWireless") : QStringLiteral("FrmsetLanEnd"));
    setMousePointer(forms::Pointer::Default);
    app().hide(QString::fromLatin1(Name));
}

bool FrmSetIPAddress::checkFields() {
    const app::AddressFields fields(
        rules_, [this](forms::TextBox& box, const QString& message) { reject(box, message); });
    // Both DNS boxes share one refusal text.
    const QString dnsError = QString::fromLatin1(tasks::kDNSError);
    return fields.check(*TxtIPAddress, *TxtSubnetMask, *TxtGateway) &&
           fields.optionalAddress(*TxtDNS1, dnsError) && fields.optionalAddress(*TxtDNS2, dnsError);
}

// A changed address must be free: no other listed camera has it (the main window's list, as the last
// search left it), and no device on the network answers at it.
void FrmSetIPAddress::checkNoClash() {
    setMousePointer(forms::Pointer::Busy);
    const QString address = app::TrimSpaces(TxtIPAddress->text());
    // Compares trimmed text, so keeping the camera's own address with stray spaces still skips the
    // probe.
    if (address == app::TrimSpaces(state_.SelCamIP)) {
        acceptPage();
        return;
    }
    if (listedForAnotherCamera(address)) {
        rejectClash();
        return;
    }
    setProbing(true);
    // addressUse blocks on the worker with the worker's own camera instance; report carries the
    // result back, so addressProbed runs as the window's handlers do.
    probe_.start(
        [this, address](tasks::Worker& worker) {
            worker.report([this, use = tasks::addressUse(worker.cam(), address)] { addressProbed(use); });
        },
        [this](std::exception_ptr failure) {
            // A normal end leaves nothing to do, because addressProbed handles the result. A
            // failure unlocks the page here and is rethrown, so it is shown like a handler's
            // error.
            if (!failure)
                return;
            setProbing(false);
            std::rethrow_exception(failure);
        });
}

void FrmSetIPAddress::addressProbed(camera::AddressUse use) {
    setProbing(false);
    // Only Free lets the page go on; every other use is refused with a text chosen for that use.
    if (use == camera::AddressUse::Free) {
        acceptPage();
        return;
    }
    setMousePointer(forms::Pointer::Default);
    reject(*TxtIPAddress, tasks::addressRefusal(use, TxtIPAddress->text()));
}

void FrmSetIPAddress::rejectClash() {
    setMousePointer(forms::Pointer::Default);
    reject(*TxtIPAddress, tasks::ipConflictText(TxtIPAddress->text()));
}

// While the address is probed, what was typed stays as it was sent; Exit still works.
void FrmSetIPAddress::setProbing(bool probing) {
    // Only the start of a probe sets a pointer; the end leaves it to addressProbed, which sets
    // Default on both of its paths.
    if (probing)
        setMousePointer(forms::Pointer::Working);
    for (forms::TextBox* box : {TxtIPAddress, TxtSubnetMask, TxtGateway, TxtDNS1, TxtDNS2})
        box->setReadOnly(probing);
    CmdBack->setEnabled(!probing);
    CmdNext->setEnabled(!probing);
}

bool FrmSetIPAddress::listedForAnotherCamera(const QString& address) const {
    const forms::ListBox& list = *app().form<app::FrmMain>().List;
    // Reads only the first CamCount rows, comparing column 1 of each, trimmed, against the already
    // trimmed address.
    for (int row = 0; row < state_.CamCount; ++row)
        if (app::TrimSpaces(list.CellText(row, 1)) == address)
            return true;
    return false;
}

void FrmSetIPAddress::reject(forms::TextBox& box, const QString& message) {
    // Shows the message before the focus moves; selectFocusedText then selects the box's whole
    // text, so the next typing replaces it.
    MsgBox(message, forms::msgbox::Critical, state_.MsgTitle);
    box.setFocus();
    selectFocusedText();
}

void FrmSetIPAddress::CmdBack_Click() {
    // Back stores nothing in the state; what was typed survives only in the boxes.
    app().show(QStringLiteral("FrmSetPassword"));
    app().hide(QString::fromLatin1(Name));
}

void FrmSetIPAddress::CmdExit_Click() {
    app().end();
}

} // namespace lumen::pages

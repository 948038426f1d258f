/*
 * A fake camera access layer for the wizard page tests, backed by one shared WizardSegment that
 * the test edits directly. WizardSegment::factory hands out WizardFakeCamera objects that all hold
 * a reference to the same segment, so they share its cameras, journal, refusals and write budget.
 * Search copies the present cameras into a list kept by each camera object, which DeviceIndex and
 * the Device getters read. Requests instead go, by RemoteIP and RemoteMAC, to the segment's live
 * camera with that MAC and address. Set-items and account changes also need the LoginID and
 * LoginPassword given earlier to match that camera's current account, while CheckLogin checks the
 * id and password passed to it.
 */
#pragma once
// An in-memory segment of cameras for the wizard page tests: cameras check logins against their own
// administrator account, take set-items as they would (24 moves the camera to its new address at
// once), and can refuse or stop answering. Every request addressed to a camera is journaled with the
// address it was sent to: "10.0.0.7 SetItem 24 10.0.0.9".

#include "camera/CameraAccess.h"
#include "camera/CameraError.h"

#include <QStringList>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Lets gtest print QString values as a quoted std::string in assertion messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lumen::test {

struct WizardCamera {
    QString mac; // as the component reports it: "0.5.93.1.2.3"
    QString ip;
    QString mask = "255.255.255.0";
    QString gateway = "192.168.0.1";
    QString model = "KRV-612"; // "Q271" in it: found by a search, left out of the list
    int32_t wireless = 0;
    QString adminId = "admin";
    QString password = "admin";
    QString pendingId, pendingPassword; // an account change, taken on at the restart request
    bool present = true;                // false: answers nothing, not even a search
    bool answers = true;                // false: found by a search, answers no request
    int32_t loginLockSeconds = 0;       // > 0: refuses every login, locked for this long
    // GetItem reads these by number. SetItem writes items 23, 28 and 29 to keys 30, 35 and 36, and
    // any other item it does not handle to its number plus 15.
    std::map<int32_t, QString> items{{30, "1"}, {35, "192.168.0.1"}, {36, "0.0.0.0"}};
};

// State shared by every fake camera the factory makes; the segment must outlive them, since they
// keep a reference to it.
struct WizardSegment {
    std::vector<WizardCamera> cameras;
    QStringList journal;
    // A request ("SetItem 27", "ChangeAccount") that every camera refuses from now on.
    QString refused;
    // After this many more set-items, the cameras stop answering (-1: never).
    int answeredWrites = -1;
    // Addresses other devices hold, and every address asked about by AddressInUse, in order.
    QStringList hosts;
    QStringList probes;

    camera::CameraAccessFactory factory();
    // Returns the first camera with that MAC, present or not, or nullptr; with duplicate MACs the
    // later cameras are never found.
    WizardCamera* byMac(const QString& mac) {
        for (WizardCamera& c : cameras)
            if (c.mac == mac)
                return &c;
        return nullptr;
    }
};

class WizardFakeCamera final : public camera::CameraAccess {
public:
    explicit WizardFakeCamera(WizardSegment& segment) : segment_(segment) {}

    // Takes copies, so the Device getters keep showing the addresses of this search even after
    // SetItem 24 moves a camera; a new Search picks up the change.
    void Search() override {
        found_.clear();
        for (const WizardCamera& c : segment_.cameras)
            if (c.present)
                found_.push_back(c);
    }
    int32_t DeviceCount() const override { return static_cast<int32_t>(found_.size()); }
    // Not checked here: an index outside the last search throws std::out_of_range from device()
    // once a getter runs.
    void DeviceIndex(int32_t index) override { index_ = index; }
    QString DeviceMAC() const override { return device().mac; }
    QString DeviceIP() const override { return device().ip; }
    QString DeviceSubnetMask() const override { return device().mask; }
    QString DeviceGateway() const override { return device().gateway; }
    QString DeviceModel() const override { return device().model; }
    QString DeviceCaption() const override { return device().model; }
    // One-based, so LoginInfo can map it back: index 2 gives 3, and LoginInfo(3) reads found_[2].
    int16_t DeviceLoginParam() const override { return static_cast<int16_t>(index_ + 1); }
    QString DeviceFlags() const override { return "0000011101"; }
    QString LoginInfo(int32_t loginParam) const override { return "login-" + found_.at(loginParam - 1).mac; }

    void RemoteIP(const QString& ip) override { remoteIP_ = ip; }
    void RemoteMAC(const QString& mac) override { remoteMAC_ = mac; }
    void RemotePort(int32_t) override {}
    void ConfigPort(int32_t) override {}
    void StateFlagA(int32_t) override {}
    void StateFlagB(int32_t) override {}
    void LoginID(const QString& id) override { loginId_ = id; }
    void LoginPassword(const QString& password) override { loginPassword_ = password; }

    // Journaled before anything else, so even a request no camera answers is recorded. No login is
    // needed, and Connected reports -1 after an answered read and 0 otherwise. An unknown item
    // reads as an empty string, and operator[] also adds it to the camera's items.
    QString GetItem(int32_t item) override {
        note(QString("GetItem %1").arg(item));
        WizardCamera* target = addressed();
        connected_ = target ? -1 : 0;
        return target ? target->items[item] : QString();
    }
    // Order matters: journal, length check, write budget, then the login check. A write therefore
    // counts against answeredWrites even when the camera then refuses it. With answeredWrites at
    // 2, two set-items pass the budget and leave it at 0, and the third throws the no-answer
    // error.
    void SetItem(int32_t item, const QString& value, int32_t length) override {
        note(QString("SetItem %1 %2").arg(item).arg(value));
        if (length != value.size())
            throw camera::CameraError("length mismatch");
        if (segment_.answeredWrites == 0)
            throw camera::CameraError("The camera did not answer. Check that it is on.");
        if (segment_.answeredWrites > 0)
            --segment_.answeredWrites;
        WizardCamera& target = authorised(QString("SetItem %1").arg(item));
        switch (item) {
        case 24:
            // From here the camera answers only at the new address, since addressed() compares the
            // remote IP with this field.
            target.ip = value.trimmed();
            break;
        case 49:
            // Takes on the account stored by ChangeAccount; without one, item 49 changes nothing.
            if (!target.pendingId.isNull()) {
                target.adminId = target.pendingId;
                target.password = target.pendingPassword;
            }
            break;
        case 26:
            target.mask = value;
            break;
        case 27:
            target.gateway = value;
            break;
        case 23:
        case 28:
        case 29:
            target.items[item + 7] = value;
            break;
        default:
            // For example, item 30 lands in items[45].
            target.items[item + 15] = value;
            break;
        }
    }
    // Reflects the last GetItem only; set-items and logins leave it unchanged.
    int32_t Connected() const override { return connected_; }
    int32_t WirelessFlag() override {
        const WizardCamera* target = addressed();
        return target ? target->wireless : 0;
    }
    // After the usual login check, only stores the new account as pending; logins keep using the
    // old account until SetItem 49 takes it on.
    void ChangeAccount(const QString& id, const QString& password) override {
        note("ChangeAccount " + id);
        WizardCamera& target = authorised("ChangeAccount");
        target.pendingId = id;
        target.pendingPassword = password;
    }
    // Checks the id and password passed in, not those set by LoginID and LoginPassword. The first
    // matching case wins: no answer, then a login lock, then a wrong account. -1 means accepted
    // and 0 refused.
    int32_t CheckLogin(const QString& id, const QString& password) override {
        note("CheckLogin " + id);
        const WizardCamera* target = addressed();
        // Nonzero only for a locked camera that answers, since a lock refuses whatever account is
        // given.
        lockSeconds_ = target ? target->loginLockSeconds : 0;
        if (!target)
            refusal_ = LoginRefusal::NoAnswer;
        else if (target->loginLockSeconds > 0)
            refusal_ = LoginRefusal::LockedOut;
        else if (target->adminId != id || target->password != password)
            refusal_ = LoginRefusal::WrongAccount;
        else
            refusal_ = LoginRefusal::None;
        return refusal_ == LoginRefusal::None ? -1 : 0;
    }
    LoginRefusal LastLoginRefusal() const override { return refusal_; }
    int32_t LoginLockSeconds() const override { return lockSeconds_; }
    // Kept only so a test can read it back through loginInfo().
    void UseLoginInfo(int32_t, const QString& info) override { loginInfo_ = info; }
    // Neither call changes a camera or is journaled; addresses and masks change only through
    // SetItem.
    void SetNetwork(const QString&, const QString&, const QString&) override {}
    void Restart(int32_t, int32_t) override {}
    // Records the address asked about in probes. Returns -1 when a present camera holds it,
    // answering or not and including the one being configured, or when hosts lists it; otherwise
    // 0.
    int32_t AddressInUse() override {
        segment_.probes << remoteIP_;
        for (const WizardCamera& c : segment_.cameras)
            if (c.present && c.ip == remoteIP_)
                return -1;
        return segment_.hosts.contains(remoteIP_) ? -1 : 0;
    }

    QString loginInfo() const { return loginInfo_; }

private:
    // at() throws std::out_of_range for an index beyond the last search, including before any
    // Search.
    const WizardCamera& device() const { return found_.at(static_cast<std::size_t>(index_)); }
    WizardCamera* addressed() {
        WizardCamera* target = segment_.byMac(remoteMAC_);
        // Both MAC and IP must match, and the camera must be present and answering; anything else
        // counts as no answer.
        return target && target->ip == remoteIP_ && target->present && target->answers ? target : nullptr;
    }
    WizardCamera& authorised(const QString& request) {
        WizardCamera* target = addressed();
        if (!target)
            throw camera::CameraError("The camera did not answer. Check that it is on.");
        // refused is compared with the whole request text, so "SetItem 27" refuses only item 27
        // writes. loginId_ and loginPassword_ are checked against the camera's current account,
        // which SetItem 49 may just have replaced.
        if (segment_.refused == request || target->adminId != loginId_ || target->password != loginPassword_)
            throw camera::CameraError("The camera refused the request.");
        return *target;
    }
    // Prefixed with the address last set by RemoteIP, not the camera's own address.
    void note(const QString& request) { segment_.journal << remoteIP_ + " " + request; }

    WizardSegment& segment_;
    std::vector<WizardCamera> found_;
    int32_t index_ = 0;
    QString remoteIP_, remoteMAC_, loginId_, loginPassword_, loginInfo_;
    int32_t connected_ = 0;
    LoginRefusal refusal_ = LoginRefusal::None;
    int32_t lockSeconds_ = 0;
};

// Captures this, so the segment must neither move nor be destroyed while the factory or its
// cameras are in use. Each call makes a new camera with its own search list and login.
inline camera::CameraAccessFactory WizardSegment::factory() {
    return [this] { return std::make_unique<WizardFakeCamera>(*this); };
}

} // namespace lumen::test

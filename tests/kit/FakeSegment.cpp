/*
 * A fake `CameraAccess` backed by a `FakeSegment`. A search copies the awake cameras on the chosen
 * interfaces into the instance's own list, and the `Device*` getters read that copy through the
 * selected index. Requests address a camera in the segment by remote MAC and IP. They journal
 * themselves to the segment, then pass the checks: the injected failure, the answer and account
 * checks, then `notTaken`. Only after that do they change the shared `FakeCamera`. Set-items,
 * account changes and restarts therefore show on every instance, while each instance's found list
 * changes only on its next search.
 */
#include "kit/FakeSegment.h"

#include "camera/Addresses.h"
#include "camera/CameraError.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace lumen::test {
namespace {

// Switched on and not in the middle of a restart: it answers searches and probes.
bool awake(const FakeCamera& c) {
    // A default-constructed `QDeadlineTimer` is already expired, so a camera that never restarted
    // is awake.
    return c.present && c.restarting.hasExpired();
}

// A camera that restarts is silent for its restart time, or for good when the segment says so.
void restartCamera(FakeSegment& segment, FakeCamera& c) {
    // `lostAtRestart` clears `present` for good; with `restartMs` 0 the camera answers again at
    // once.
    if (segment.lostAtRestart)
        c.present = false;
    if (c.restartMs > 0)
        c.restarting = QDeadlineTimer(c.restartMs);
}

class FakeCameraAccess final : public camera::CameraAccess {
public:
    explicit FakeCameraAccess(FakeSegment& segment)
        : segment_(segment),
          interfaces_(segment.chosenInterfaces ? segment.chosenInterfaces() : QStringList()) {}

    void Search() override {
        // Fails before clearing, so a failed search keeps the previous list.
        fail("Search");
        found_.clear();
        for (const FakeCamera& c : segment_.cameras)
            if (awake(c) && (interfaces_.isEmpty() || interfaces_.contains(c.interfaceName)))
                found_.push_back(c);
        note_ = segment_.note;
    }
    int32_t DeviceCount() const override { return static_cast<int32_t>(found_.size()); }
    // Not checked here; `device()` uses `at`, so an index outside the list throws
    // `std::out_of_range`.
    void DeviceIndex(int32_t index) override { index_ = index; }
    QString DeviceMAC() const override { return device().mac; }
    QString DeviceIP() const override { return device().ip; }
    QString DeviceSubnetMask() const override { return device().mask; }
    QString DeviceGateway() const override { return device().gateway; }
    QString DeviceModel() const override { return device().model; }
    QString DeviceCaption() const override { return device().model; }
    // One-based: index 0 gives 1, and `LoginInfo` subtracts 1 again, so a parameter of 0 or less
    // throws from `at`.
    int16_t DeviceLoginParam() const override { return static_cast<int16_t>(index_ + 1); }
    QString DeviceFlags() const override { return device().flags; }
    QString LoginInfo(int32_t loginParam) const override { return "login-" + found_.at(loginParam - 1).mac; }
    QString SearchNote() const override { return note_; }
    // The list crosses instances as values, as a window takes in what its worker found.
    std::vector<camera::FoundDevice> Devices() const override {
        std::vector<camera::FoundDevice> devices;
        for (const FakeCamera& c : found_) {
            camera::FoundDevice d;
            // A MAC that does not parse becomes a default `Mac` rather than failing.
            d.mac = camera::parseMac(c.mac).value_or(camera::wire::Mac{});
            d.ip = c.ip;
            d.mask = c.mask;
            d.gateway = c.gateway;
            d.model = d.caption = c.model;
            d.flags = c.flags;
            d.wireless = c.wireless;
            d.interfaceName = c.interfaceName;
            devices.push_back(d);
        }
        return devices;
    }
    void AddDevices(const std::vector<camera::FoundDevice>& devices) override {
        for (const camera::FoundDevice& d : devices) {
            const QString mac = camera::decimalMac(d.mac);
            // Matches by the decimal MAC text, so merging the same list twice adds nothing.
            if (std::any_of(found_.begin(), found_.end(), [&](const FakeCamera& c) { return c.mac == mac; }))
                continue;
            FakeCamera c;
            c.mac = mac;
            c.ip = d.ip;
            c.mask = d.mask;
            c.gateway = d.gateway;
            c.model = d.model;
            c.flags = d.flags;
            c.wireless = d.wireless;
            c.interfaceName = d.interfaceName;
            found_.push_back(c);
        }
    }

    void RemoteIP(const QString& ip) override { remoteIP_ = ip; }
    void RemoteMAC(const QString& mac) override { remoteMAC_ = mac; }
    void RemotePort(int32_t) override {}
    void ConfigPort(int32_t) override {}
    void StateFlagA(int32_t) override {}
    void StateFlagB(int32_t) override {}
    void LoginID(const QString& id) override { loginId_ = id; }
    void LoginPassword(const QString& password) override { loginPassword_ = password; }

    QString GetItem(int32_t item) override {
        // Journaled before the failure check, so failed attempts still appear in the journal.
        note(QString("GetItem %1").arg(item));
        fail("GetItem");
        const FakeCamera* target = addressed();
        // -1 after a camera answered, 0 when none is addressed; an item the camera lacks reads as
        // an empty string.
        connected_ = target ? -1 : 0;
        if (!target)
            return QString();
        const auto value = target->items.find(item);
        return value == target->items.end() ? QString() : value->second;
    }
    void SetItem(int32_t item, const QString& value, int32_t length) override;
    int32_t Connected() const override { return connected_; }
    int32_t WirelessFlag() override {
        const FakeCamera* target = addressed();
        return target ? target->wireless : 0;
    }
    void ChangeAccount(const QString& id, const QString& password) override {
        note("ChangeAccount " + id);
        fail("ChangeAccount");
        // Throws unless a camera answers at this MAC and IP with the account set by `LoginID` and
        // `LoginPassword`. A refused or not-taken change leaves the pending account untouched.
        FakeCamera& target = authorised("ChangeAccount");
        if (segment_.notTaken.contains("ChangeAccount"))
            return;
        target.pendingId = id;
        target.pendingPassword = password;
    }
    int32_t CheckLogin(const QString& id, const QString& password) override;
    LoginRefusal LastLoginRefusal() const override { return refusal_; }
    int32_t LoginLockSeconds() const override { return lockSeconds_; }
    void UseLoginInfo(int32_t, const QString&) override {}
    // By MAC alone, as a camera takes it; the camera moves when it restarts.
    void SetNetwork(const QString& ip, const QString& mask, const QString& gateway) override {
        note(QString("SetNetwork %1 %2 %3").arg(ip, mask, gateway));
        fail("SetNetwork");
        // Only stored on this instance; nothing is addressed or checked until `Restart`.
        network_ = {ip.trimmed(), mask, gateway};
    }
    void Restart(int32_t, int32_t) override {
        note("Restart");
        fail("Restart");
        // Found by MAC alone, with no IP, answer or account check. `network_` is not cleared, so a
        // later `Restart` on this instance moves the camera again.
        FakeCamera* target = segment_.byMac(remoteMAC_);
        if (target)
            restartCamera(segment_, *target);
        if (!target || !network_)
            return;
        target->ip = network_->ip;
        target->mask = network_->mask;
        target->gateway = network_->gateway;
    }
    int32_t AddressInUse() override {
        // Every probe is recorded, even when a camera answers. A camera that is restarting at the
        // address does not count as using it.
        segment_.probes << remoteIP_;
        for (const FakeCamera& c : segment_.cameras)
            if (awake(c) && c.ip == remoteIP_)
                return -1;
        if (segment_.hosts.contains(remoteIP_))
            return -1;
        return segment_.unsure.contains(remoteIP_) ? 1 : 0;
    }

private:
    const FakeCamera& device() const { return found_.at(static_cast<std::size_t>(index_)); }
    FakeCamera* addressed() {
        FakeCamera* target = segment_.byMac(remoteMAC_);
        // The IP must match too, so after set-item 24 moves a camera, requests must use its new
        // address.
        return target && target->ip == remoteIP_ && awake(*target) && target->answers ? target : nullptr;
    }
    FakeCamera& authorised(const QString& request) {
        FakeCamera* target = addressed();
        if (!target)
            throw camera::CameraError("The camera did not answer. Check that it is on.");
        // `refused` is compared with the whole request name, e.g. "SetItem 27" or "ChangeAccount".
        if (segment_.refused == request || target->adminId != loginId_ || target->password != loginPassword_)
            throw camera::CameraError("The camera refused the request.");
        return *target;
    }
    // Lines read "<remote IP> <request>", even when no camera is at that IP.
    void note(const QString& request) { segment_.journal << remoteIP_ + " " + request; }
    void fail(const QString& operation) const {
        if (segment_.failing == operation)
            throw camera::CameraError("The camera did not answer " + operation + ". Check that it is on.");
    }

    FakeSegment& segment_;
    QStringList interfaces_; // the choice when this instance was made: it searches only there
    std::vector<FakeCamera> found_;
    QString note_;
    int32_t index_ = 0;
    QString remoteIP_, remoteMAC_, loginId_, loginPassword_;
    struct Network {
        QString ip, mask, gateway;
    };
    std::optional<Network> network_; // what SetNetwork sent, taken at the restart
    int32_t connected_ = 0;
    LoginRefusal refusal_ = LoginRefusal::None;
    int32_t lockSeconds_ = 0;
};

void FakeCameraAccess::SetItem(int32_t item, const QString& value, int32_t length) {
    note(QString("SetItem %1 %2").arg(item).arg(value));
    fail("SetItem");
    // `value.size()` counts UTF-16 code units of the `QString`.
    if (length != value.size())
        throw camera::CameraError("length mismatch");
    // With `answeredWrites` at 2, two set-items pass and the third throws; -1 never runs out. The
    // count drops before authorisation, so a refused write still uses one.
    if (segment_.answeredWrites == 0)
        throw camera::CameraError("The camera did not answer. Check that it is on.");
    if (segment_.answeredWrites > 0)
        --segment_.answeredWrites;
    FakeCamera& target = authorised(QString("SetItem %1").arg(item));
    if (segment_.notTaken.contains(QString("SetItem %1").arg(item)))
        return;
    switch (item) {
    case 24:
        // The camera moves at once, so a later request to the old IP finds nothing.
        target.ip = value.trimmed();
        break;
    case 49:
        restartCamera(segment_, target);
        // A null `pendingId` means `ChangeAccount` never stored an account, so the current one
        // stays.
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
    case 23: // address assignment and the DNS servers read back as 30, 35 and 36
    case 28:
    case 29:
        target.items[item + 7] = value;
        break;
    // e.g. 51 reads back as 66.
    default: // the wireless set-items 50... read back as get-items 65...
        target.items[item + 15] = value;
        break;
    }
}

// Any camera that answers takes its own account, unless it is locked.
int32_t FakeCameraAccess::CheckLogin(const QString& id, const QString& password) {
    note("CheckLogin " + id);
    fail("CheckLogin");
    const FakeCamera* target = addressed();
    // The lock is checked before the account, so a locked camera reports `LockedOut` even for the
    // right id and password.
    lockSeconds_ = target ? target->loginLockSeconds : 0;
    if (!target)
        refusal_ = LoginRefusal::NoAnswer;
    else if (target->loginLockSeconds > 0)
        refusal_ = LoginRefusal::LockedOut;
    else if (target->adminId != id || target->password != password)
        refusal_ = LoginRefusal::WrongAccount;
    else
        refusal_ = LoginRefusal::None;
    // -1 for a login the camera took, 0 for any refusal; the reason is kept for
    // `LastLoginRefusal`.
    return refusal_ == LoginRefusal::None ? -1 : 0;
}

} // namespace

FakeCamera cameraAt(int n, const QString& ip) {
    FakeCamera c;
    c.mac = QString("0.5.93.1.2.%1").arg(n);
    c.ip = ip;
    c.gateway = ip.section('.', 0, 2) + ".254";
    return c;
}

camera::CameraAccessFactory FakeSegment::factory() {
    // Each instance holds a reference to this segment, so it must not outlive it.
    return [this] { return std::make_unique<FakeCameraAccess>(*this); };
}

// Returns a pointer into `cameras`; adding cameras to the vector can invalidate it.
FakeCamera* FakeSegment::byMac(const QString& mac) {
    for (FakeCamera& c : cameras)
        if (c.mac == mac)
            return &c;
    return nullptr;
}

} // namespace lumen::test

#pragma once
// An in-memory segment of cameras behind the CameraAccess interface, for window tests that need no
// network. Every instance made by one FakeSegment shares its devices and its journal.

#include "camera/CameraAccess.h"
#include "camera/CameraError.h"

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace lumen::test {

struct FakeDevice {
    QString mac; // as the component reports it: "0.5.93.1.2.3"
    QString ip;
    QString flags = "0000011101";
    QString model = "KRV-612";
    QString mask = "255.255.255.0";
    QString gateway = "192.168.0.1";
    int32_t wireless = 0;
    bool answers = true;
    int32_t loginLockSeconds = 0; // > 0: refuses every login, locked for this long
    std::map<int32_t, QString> items;
};

struct FakeSegment {
    std::vector<FakeDevice> devices;
    // Requests addressed to a camera (item reads, account, address), in order: "GetItem 30".
    QStringList journal;
    // An operation name ("GetItem", "Search") that fails with a CameraError from now on.
    QString failing;
    // What a search reports beyond its list (CameraAccess::SearchNote), from the next search on.
    QString note;
    // Addresses other devices hold: AddressInUse says yes for these and for every device's address.
    QStringList hosts;

    camera::CameraAccessFactory factory();
};

class FakeCamera final : public camera::CameraAccess {
public:
    explicit FakeCamera(FakeSegment& segment) : segment_(segment) {}

    void Search() override {
        fail("Search");
        found_ = segment_.devices;
        note_ = segment_.note;
    }
    int32_t DeviceCount() const override { return static_cast<int32_t>(found_.size()); }
    void DeviceIndex(int32_t index) override { index_ = index; }
    QString DeviceMAC() const override { return device().mac; }
    QString DeviceIP() const override { return device().ip; }
    QString DeviceSubnetMask() const override { return device().mask; }
    QString DeviceGateway() const override { return device().gateway; }
    QString DeviceModel() const override { return device().model; }
    QString DeviceCaption() const override { return device().model; }
    int16_t DeviceLoginParam() const override { return static_cast<int16_t>(index_ + 1); }
    QString DeviceFlags() const override { return device().flags; }
    QString LoginInfo(int32_t loginParam) const override { return "login-" + found_.at(loginParam - 1).mac; }
    QString SearchNote() const override { return note_; }

    void RemoteIP(const QString& ip) override { remoteIP_ = ip; }
    void RemoteMAC(const QString& mac) override { remoteMAC_ = mac; }
    void RemotePort(int32_t) override {}
    void ConfigPort(int32_t) override {}
    void StateFlagA(int32_t) override {}
    void StateFlagB(int32_t) override {}
    void LoginID(const QString&) override {}
    void LoginPassword(const QString&) override {}

    QString GetItem(int32_t item) override {
        segment_.journal << QString("GetItem %1").arg(item);
        fail("GetItem");
        const FakeDevice* target = addressed();
        connected_ = target && target->answers ? -1 : 0;
        if (connected_ != -1)
            return QString();
        const auto value = target->items.find(item);
        return value == target->items.end() ? QString() : value->second;
    }
    void SetItem(int32_t item, const QString& value, int32_t) override {
        segment_.journal << QString("SetItem %1 %2").arg(item).arg(value);
    }
    int32_t Connected() const override { return connected_; }
    int32_t WirelessFlag() override {
        const FakeDevice* target = addressed();
        return target ? target->wireless : 0;
    }
    void ChangeAccount(const QString& id, const QString&) override {
        segment_.journal << "ChangeAccount " + id;
    }
    // Any ID and password will do, unless the camera is silent or locked.
    int32_t CheckLogin(const QString& id, const QString&) override {
        segment_.journal << "CheckLogin " + id;
        const FakeDevice* target = addressed();
        refusal_ = !target || !target->answers    ? LoginRefusal::NoAnswer
                   : target->loginLockSeconds > 0 ? LoginRefusal::LockedOut
                                                  : LoginRefusal::None;
        lockSeconds_ = target ? target->loginLockSeconds : 0;
        return refusal_ == LoginRefusal::None ? -1 : 0;
    }
    LoginRefusal LastLoginRefusal() const override { return refusal_; }
    int32_t LoginLockSeconds() const override { return lockSeconds_; }
    void UseLoginInfo(int32_t, const QString&) override {}
    void SetNetwork(const QString& ip, const QString& mask, const QString& gateway) override {
        segment_.journal << QString("SetNetwork %1 %2 %3").arg(ip, mask, gateway);
    }
    void Restart(int32_t, int32_t) override { segment_.journal << "Restart"; }
    int32_t AddressInUse() override {
        for (const FakeDevice& d : segment_.devices)
            if (d.ip == remoteIP_)
                return -1;
        return segment_.hosts.contains(remoteIP_) ? -1 : 0;
    }

private:
    const FakeDevice& device() const { return found_.at(static_cast<std::size_t>(index_)); }
    const FakeDevice* addressed() const {
        for (const FakeDevice& d : segment_.devices)
            if (d.mac == remoteMAC_ && d.ip == remoteIP_)
                return &d;
        return nullptr;
    }
    void fail(const QString& operation) const {
        if (segment_.failing == operation)
            throw camera::CameraError("The camera did not answer " + operation + ". Check that it is on.");
    }

    FakeSegment& segment_;
    std::vector<FakeDevice> found_;
    QString note_;
    int32_t index_ = 0;
    QString remoteIP_, remoteMAC_;
    int32_t connected_ = 0;
    LoginRefusal refusal_ = LoginRefusal::None;
    int32_t lockSeconds_ = 0;
};

inline camera::CameraAccessFactory FakeSegment::factory() {
    return [this] { return std::make_unique<FakeCamera>(*this); };
}

} // namespace lumen::test

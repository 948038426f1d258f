#pragma once
// CameraAccess over the network: the UDP protocol of docs/protocol.md. Every call blocks the calling
// thread until it is done, waiting on the socket itself (no event loop runs meanwhile). A facade: the
// requests go through a RequestChannel, the device list is Discovery's, the login CameraSession's.

#include "camera/CameraAccess.h"
#include "camera/CameraItems.h"
#include "camera/CameraSession.h"
#include "camera/ClientSettings.h"
#include "camera/Discovery.h"
#include "camera/InterfaceChoice.h"
#include "camera/RequestChannel.h"

#include <memory>

namespace lumen::camera {

class CameraClient : public CameraAccess {
public:
    // Clients that share `memory` reach each camera out of the interface it last answered on, and go
    // on in the sessions the others opened.
    explicit CameraClient(const ClientSettings& settings,
                          std::shared_ptr<ClientMemory> memory = std::make_shared<ClientMemory>());
    // Its parts refer to its settings and to each other: it stays where it was made.
    CameraClient(const CameraClient&) = delete;
    CameraClient& operator=(const CameraClient&) = delete;

    const SearchStats& lastSearch() const { return discovery_.lastSearch(); }
    const RangeSearchStats& lastRangeSearch() const { return discovery_.lastRangeSearch(); }

    void Search() override;
    int32_t DeviceCount() const override;
    void DeviceIndex(int32_t index) override;
    QString DeviceMAC() const override;
    QString DeviceIP() const override;
    QString DeviceSubnetMask() const override;
    QString DeviceGateway() const override;
    QString DeviceModel() const override;
    QString DeviceCaption() const override;
    int16_t DeviceLoginParam() const override;
    QString DeviceFlags() const override;
    QString LoginInfo(int32_t loginParam) const override;
    QString DeviceInterface() const override;
    QString SearchNote() const override;
    void SearchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress) override;
    bool DeviceFoundByRange() const override;
    std::vector<FoundDevice> Devices() const override { return discovery_.devices(); }
    void OnDeviceFound(DeviceFoundFn found) override { discovery_.onFound(std::move(found)); }
    void SearchAgain(const std::vector<wire::Mac>& expected) override { discovery_.search(&expected); }
    void AddDevices(const std::vector<FoundDevice>& devices) override;

    void RemoteIP(const QString& ip) override;
    void RemoteMAC(const QString& mac) override;
    void RemotePort(int32_t port) override;
    void ConfigPort(int32_t port) override;
    void StateFlagA(int32_t value) override;
    void StateFlagB(int32_t value) override;
    void LoginID(const QString& id) override;
    void LoginPassword(const QString& password) override;

    QString GetItem(int32_t item) override;
    void SetItem(int32_t item, const QString& value, int32_t length) override;
    int32_t Connected() const override;
    int32_t WirelessFlag() override;

    void ChangeAccount(const QString& id, const QString& password) override;
    int32_t CheckLogin(const QString& id, const QString& password) override;
    void UseLoginInfo(int32_t zero, const QString& info) override;
    void SetNetwork(const QString& ip, const QString& mask, const QString& gateway) override;
    void Restart(int32_t one, int32_t zero) override;
    int32_t AddressInUse() override;
    LoginRefusal LastLoginRefusal() const override { return loginRefusal_; }
    int32_t LoginLockSeconds() const override { return loginLockSeconds_; }

    FirmwareOfferReply OfferFirmware(const QByteArray& head) override;
    FirmwareStatusReply FirmwareStatus() override;
    bool ConfirmFirmware() override;
    TransferEnd SendFirmware(const FirmwareTicket& ticket, const QString& imagePath,
                             std::uint64_t payloadStart, std::uint64_t payloadSize,
                             const TransferProgressFn& progress) override;

private:
    // Throws CameraError describing the problem, if there is one.
    void require(const std::optional<Problem>& problem, const QString& what) const;
    // A firmware request in the account's session: the inner reply, a firmware refusal included.
    // Throws CameraError for any other problem.
    wire::Message firmwareRequest(wire::Op op, const wire::Message& fields, const QString& what);

    ClientSettings settings_;
    RequestChannel channel_;
    Discovery discovery_;
    CameraSession session_;
    int32_t remotePort_ = 0;
    LoginRefusal loginRefusal_ = LoginRefusal::None;
    int32_t loginLockSeconds_ = 0;
    int32_t connected_ = 0;
};

// A factory of clients that share one ClientMemory: what a program hands its windows. `tokens`: where
// the login tokens are kept (the settings file); a store of this run's own when not given.
CameraAccessFactory clientFactory(const ClientSettings& settings, std::shared_ptr<LoginTokens> tokens = {});
// The same, on the real network out of the interfaces `choice` names when each client is made (every
// usable one while it names none); over a simulated segment the choice has no effect.
CameraAccessFactory clientFactory(const ClientSettings& settings,
                                  std::shared_ptr<const InterfaceChoice> choice,
                                  std::shared_ptr<LoginTokens> tokens = {});

} // namespace lumen::camera

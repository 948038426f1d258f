#pragma once
// CameraAccess over the network: the UDP protocol of docs/protocol.md. Every call blocks the calling
// thread until it is done, waiting on the socket itself (no event loop runs meanwhile).

#include "camera/CameraAccess.h"
#include "camera/CameraItems.h"
#include "camera/ClientSettings.h"
#include "camera/FailureText.h"
#include "camera/FoundDevice.h"
#include "camera/InterfaceChoice.h"
#include "camera/ProtocolNames.h"
#include "camera/SessionStore.h"
#include "camera/Transport.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace lumen::camera {

// How the last search went, for measurements.
struct SearchStats {
    int found = 0;
    qint64 lastNewMs = 0; // when the last new camera answered, from the start of the search
    qint64 totalMs = 0;   // when the search returned
    qint64 datagramsSent = 0;
    int notListed = 0; // devices that answered beyond the list's cap
};

// How the last search of address ranges went, for measurements.
struct RangeSearchStats {
    qint64 addresses = 0;     // host addresses in the ranges
    qint64 answered = 0;      // of them, those that answered
    qint64 unanswered = 0;    // those silent after every try
    qint64 datagramsSent = 0; // probes, retries included
    qint64 totalMs = 0;       // when the search returned
    int found = 0;            // devices that joined the list
    bool cancelled = false;
};

class CameraClient : public CameraAccess {
public:
    // Clients that share `memory` reach each camera out of the interface it last answered on, and go
    // on in the sessions the others opened.
    explicit CameraClient(const ClientSettings& settings,
                          std::shared_ptr<ClientMemory> memory = std::make_shared<ClientMemory>());

    const SearchStats& lastSearch() const { return lastSearch_; }
    const RangeSearchStats& lastRangeSearch() const { return lastRangeSearch_; }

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
    std::vector<FoundDevice> Devices() const override { return devices_; }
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

private:
    // The outcome of one request: no answer at all, or the camera's reply.
    struct Outcome {
        std::optional<wire::Message> reply;
        bool answered() const { return reply.has_value(); }
        bool accepted() const { return reply && !reply->header.isError(); }
        std::optional<wire::ErrorCode> error() const;
    };
    // Why an operation did not succeed.
    struct Problem {
        Failure failure;
        wire::ErrorCode code = wire::ErrorCode::BadRequest;
        uint32_t detail = 0; // seconds with LockedOut, the camera's version with OtherVersion
    };
    using Accept = std::function<bool(const wire::Message&, std::span<const uint8_t> raw)>;

    wire::Message newRequest(wire::Op op);
    // Sends a datagram with retries; the first reply to it that `acceptable` takes wins. With
    // `refusalsWait`, an error reply is held until the wait ends in case the real answer follows
    // (an unauthenticated refusal may be forged).
    Outcome exchange(const wire::Bytes& datagram, const wire::Header& sent, const Accept& acceptable = {},
                     bool refusalsWait = false);
    Outcome exchange(const wire::Message& request, bool refusalsWait = false);

    // The login and the session (ClientLogin.cpp). `sealed` sends one request of a session (logging
    // in first when there is none for this camera and account, or when `freshLogin`); its reply's
    // inner fields, or the problem.
    struct Sealed {
        std::optional<Problem> problem;
        wire::Message reply; // inner fields of the camera's answer
    };
    Sealed sealed(wire::Op op, wire::Message fields, const QString& id, const QString& password,
                  bool freshLogin = false);
    std::optional<Problem> logIn(const QString& id, const QString& password);
    // Makes session_ a session for this camera and account: the store's, or a new login.
    std::optional<Problem> ensureSession(const QString& id, const QString& password, bool freshLogin);
    std::optional<Problem> changed(wire::Op op, wire::Message fields, const QString& what);
    Sealed sendSealed(const std::shared_ptr<ClientSession>& session, wire::Op op, const wire::Message& fields,
                      const std::optional<wire::Bytes>& operation, bool byMacOnly);
    static Problem refusalIn(const wire::Message& reply);
    void keepToken(const ClientSession& session, wire::Message& reply);
    std::optional<auth::Key> keyFor(const QString& password, const auth::Salt& salt, auth::KdfParams kdf);
    wire::Mac targetCamera() const;
    // True for a camera found only by a search of address ranges (behind a router): requests that
    // otherwise go by MAC alone name its address and go there by unicast.
    bool reachedAtAddress() const;

    // Throws CameraError describing the problem, if there is one.
    void require(const std::optional<Problem>& problem, const QString& what) const;
    void noteDeviceInfo(const wire::Message& reply);
    // A device that answered a search: listed unless it is already, or the list is full. True when it
    // joined the list.
    bool noteDiscovered(const wire::Message& reply, int interfaceIndex, qint64 elapsedMs,
                        bool byRange = false);
    const FoundDevice* current() const;

    ClientSettings settings_;
    std::shared_ptr<ClientMemory> memory_;
    std::shared_ptr<ClientSession> session_; // the one this client used last
    std::unique_ptr<Transport> transport_;
    uint32_t nextRequestId_;

    std::vector<FoundDevice> devices_;
    std::set<wire::Mac> unlisted_; // devices beyond maxDevices, counted up to a bound
    SearchStats lastSearch_;
    RangeSearchStats lastRangeSearch_;
    int32_t deviceIndex_ = 0;

    QString remoteIpText_;
    std::optional<uint32_t> remoteIp_;
    std::optional<wire::Mac> remoteMac_;
    int32_t remotePort_ = 0;
    quint16 configPort_ = items::ConfigPort;
    QString loginId_, loginPassword_;
    std::optional<auth::LoginInfo> expectedLoginInfo_;

    LoginRefusal loginRefusal_ = LoginRefusal::None;
    int32_t loginLockSeconds_ = 0;
    int32_t connected_ = 0;
    int32_t wireless_ = 0;

    struct CachedKey {
        QString password;
        auth::Salt salt;
        auth::KdfParams kdf;
        auth::Key key;
        ~CachedKey() {
            auth::wipe(key);
            if (!password.isEmpty())
                auth::wipe(password.data(), static_cast<std::size_t>(password.size()) * sizeof(QChar));
        }
    };
    std::vector<CachedKey> keys_; // Argon2id is slow by design; a client derives each key once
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

#pragma once
// The camera-access component as the wizard sees it: one instance addresses the segment (search and
// the device list) or one camera (RemoteIP/RemoteMAC), and every call blocks until it is done.
// Properties are getter/setter pairs named like the operations they stand for.

#include "camera/AddressRanges.h"
#include "camera/FirmwareAccess.h"
#include "camera/FoundDevice.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumen::camera {

// How far a search of address ranges has come.
struct RangeProgress {
    qint64 probed = 0; // addresses asked at least once
    qint64 total = 0;  // addresses in the ranges
    int found = 0;     // addresses that answered so far
    // About how long the search still takes, as if every address not yet answered stays silent (the
    // pace, the retries and the last time-outs); 0 once it is over.
    qint64 leftMs = 0;
    qint64 secondsLeft() const { return (leftMs + 999) / 1000; } // rounded up: "about 1 s" to the end
};
// Called on the searching thread every 20 ms or so, and once at the end; returning false cancels
// the search at once.
using RangeProgressFn = std::function<bool(const RangeProgress&)>;
// Called on the searching thread with each device the moment it joins the list, during Search and
// SearchRanges alike: how a window shows the cameras as they answer.
using DeviceFoundFn = std::function<void(const FoundDevice&)>;

class CameraAccess {
public:
    virtual ~CameraAccess() = default;

    // Discovery: Search fills the device list; DeviceIndex chooses the device the Device* getters report.
    virtual void Search() = 0;
    virtual int32_t DeviceCount() const = 0;
    virtual void DeviceIndex(int32_t index) = 0;
    virtual QString DeviceMAC() const = 0; // six decimal numbers joined by "."
    virtual QString DeviceIP() const = 0;
    virtual QString DeviceSubnetMask() const = 0;
    virtual QString DeviceGateway() const = 0;
    virtual QString DeviceModel() const = 0;
    virtual QString DeviceCaption() const = 0;
    virtual int16_t DeviceLoginParam() const = 0;
    virtual QString DeviceFlags() const = 0;
    virtual QString LoginInfo(int32_t loginParam) const = 0;
    // The network interface the current device answered on ("" over a simulated segment).
    virtual QString DeviceInterface() const { return {}; }
    // What the user should know about the last search beyond its list ("" when nothing): no usable
    // network interface, or devices that answered but were not listed.
    virtual QString SearchNote() const { return {}; }

    // Search by unicast: a Discover to every host address of the ranges, paced, retried only to the
    // silent ones, returning once every address has answered or timed out, or when `progress` returns
    // false. The devices that answered join the list of the last search, each once by MAC (a device
    // the list already has keeps its entry). Throws CameraError when the search cannot run.
    virtual void SearchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress);
    // True when the current device was found only by a range search (see FoundDevice::foundByRange).
    virtual bool DeviceFoundByRange() const { return false; }
    // The list as values, and devices another instance found joining this one's list (each once by
    // MAC, in their order after those already listed): how a window takes in what a worker found.
    virtual std::vector<FoundDevice> Devices() const;
    virtual void AddDevices(const std::vector<FoundDevice>& devices);
    // From now on every device that joins the list by a search is handed to `found` too (none: no
    // longer). An instance that cannot tell ignores it: its list comes at the end all the same.
    virtual void OnDeviceFound(DeviceFoundFn found) { (void)found; }
    // A search again, as a list kept up to date makes it: `expected` are the devices that answered
    // the search before. It probes once and ends when every expected device has answered that probe
    // and none went unheard; otherwise it goes on as Search does until the missing are unlikely to be
    // mere losses. Fills the list as Search does.
    virtual void SearchAgain(const std::vector<wire::Mac>& expected) {
        (void)expected;
        Search();
    }

    // Addressing one camera.
    virtual void RemoteIP(const QString& ip) = 0;
    virtual void RemoteMAC(const QString& mac) = 0;
    virtual void RemotePort(int32_t port) = 0;
    virtual void ConfigPort(int32_t port) = 0;
    virtual void StateFlagA(int32_t value) = 0;
    virtual void StateFlagB(int32_t value) = 0;
    virtual void LoginID(const QString& id) = 0;
    virtual void LoginPassword(const QString& password) = 0;

    // Items. A read that gets no answer returns "" and makes Connected() 0; a write that is refused or
    // gets no answer throws CameraError.
    virtual QString GetItem(int32_t item) = 0;
    virtual void SetItem(int32_t item, const QString& value, int32_t length) = 0;
    virtual int32_t Connected() const = 0; // -1: the camera answered the last read
    virtual int32_t WirelessFlag() = 0;    // 1: wireless model

    // Account and address. CheckLogin and AddressInUse return -1 for yes; the others throw CameraError
    // when the camera refuses or does not answer. AddressInUse returns 0 when the address is free, and
    // 1 when nothing answered but the check could not make sure of it (treat it as not free).
    virtual void ChangeAccount(const QString& id, const QString& password) = 0;
    virtual int32_t CheckLogin(const QString& id, const QString& password) = 0;
    virtual void UseLoginInfo(int32_t zero, const QString& info) = 0;
    virtual void SetNetwork(const QString& ip, const QString& mask, const QString& gateway) = 0;
    virtual void Restart(int32_t one, int32_t zero) = 0;
    virtual int32_t AddressInUse() = 0;

    // Why the last CheckLogin did not return -1, and for a lockout how long the camera said it lasts.
    // WeakCamera: the camera stores its password key at a cost below the program's floor; CostlyCamera:
    // it asks for more than the program will spend. Neither is tried.
    enum class LoginRefusal { None, WrongAccount, NoAnswer, LockedOut, WeakCamera, CostlyCamera };
    virtual LoginRefusal LastLoginRefusal() const { return LoginRefusal::None; }
    virtual int32_t LoginLockSeconds() const { return 0; }

    // Firmware update (docs/protocol.md, "Firmware update"), in a session of LoginID/LoginPassword with
    // the camera RemoteIP/RemoteMAC name. Each throws CameraError when the camera does not answer or the
    // login fails; a refusal is an answer. An instance that cannot update throws for every one.
    virtual FirmwareOfferReply OfferFirmware(const QByteArray& head);
    virtual FirmwareStatusReply FirmwareStatus();
    // False when the camera had no image on trial to confirm.
    virtual bool ConfirmFirmware();
    // Streams the payload of the image file at `imagePath` (`payloadSize` bytes from `payloadStart`)
    // from the ticket's offset to its end over the TCP connection the ticket authorises. Blocks until
    // the camera closed the connection, it failed, or `progress` returned false; throws CameraError
    // only when the file cannot be read.
    virtual TransferEnd SendFirmware(const FirmwareTicket& ticket, const QString& imagePath,
                                     std::uint64_t payloadStart, std::uint64_t payloadSize,
                                     const TransferProgressFn& progress);
};

// Creates a fresh camera-access instance; the program and the tests inject their own.
using CameraAccessFactory = std::function<std::unique_ptr<CameraAccess>()>;

} // namespace lumen::camera

/*
 * Implements CameraAccess over the network by handing each call to one of three parts: discovery_
 * for searches and the device list, channel_ for addressing and single request/reply exchanges,
 * and session_ for login-bound and sealed operations. Device getters read discovery_.current(), so
 * they report "" or 0 until a device is chosen. Writes go through require, which turns a Problem
 * into a thrown CameraError. Reads and checks instead fold failures into return values and the
 * connected_ and loginRefusal_ fields. Instances made by one factory share a ClientMemory, so what
 * one holds, such as login tokens, stays for the next.
 */
#include "camera/CameraClient.h"

#include "camera/AddressProbe.h"
#include "camera/Addresses.h"
#include "camera/CameraError.h"
#include "camera/MessageText.h"

#include <algorithm>

namespace lumen::camera {

namespace {

const QString ZeroLoginInfo = QStringLiteral("00.00.00.00.00.00.00.00.00.00");

} // namespace

// All instances from this factory share one ClientMemory. Tokens that are passed in replace the
// memory's own, so factories given the same tokens share them.
CameraAccessFactory clientFactory(const ClientSettings& settings, std::shared_ptr<LoginTokens> tokens) {
    auto memory = std::make_shared<ClientMemory>();
    if (tokens)
        memory->tokens = std::move(tokens);
    return [settings, memory] { return std::make_unique<CameraClient>(settings, memory); };
}

CameraAccessFactory clientFactory(const ClientSettings& settings,
                                  std::shared_ptr<const InterfaceChoice> choice,
                                  std::shared_ptr<LoginTokens> tokens) {
    auto memory = std::make_shared<ClientMemory>();
    if (tokens)
        memory->tokens = std::move(tokens);
    // The interface choice is read each time an instance is made, so a change between instances
    // reaches the next one. Outside LAN mode the settings' interfaces stay as given.
    return [settings, memory, choice = std::move(choice)] {
        ClientSettings now = settings;
        if (now.lanMode)
            now.interfaces = choice->names();
        return std::make_unique<CameraClient>(now, memory);
    };
}

// channel_ is built from settings_ and the shared memory; discovery_ and session_ both work
// through channel_.
CameraClient::CameraClient(const ClientSettings& settings, std::shared_ptr<ClientMemory> memory)
    : settings_(settings), channel_(settings_, std::move(memory)), discovery_(settings_, channel_),
      session_(channel_) {}

void CameraClient::Search() {
    discovery_.search();
}
void CameraClient::SearchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress) {
    discovery_.searchRanges(ranges, progress);
}
bool CameraClient::DeviceFoundByRange() const {
    return discovery_.current() && discovery_.current()->foundByRange;
}
void CameraClient::AddDevices(const std::vector<FoundDevice>& devices) {
    discovery_.addDevices(devices);
}
int32_t CameraClient::DeviceCount() const {
    return discovery_.count();
}
void CameraClient::DeviceIndex(int32_t index) {
    discovery_.select(index);
}
QString CameraClient::SearchNote() const {
    return discovery_.note();
}

QString CameraClient::DeviceMAC() const {
    return discovery_.current() ? decimalMac(discovery_.current()->mac) : QString();
}
QString CameraClient::DeviceIP() const {
    return discovery_.current() ? discovery_.current()->ip : QString();
}
QString CameraClient::DeviceSubnetMask() const {
    return discovery_.current() ? discovery_.current()->mask : QString();
}
QString CameraClient::DeviceGateway() const {
    return discovery_.current() ? discovery_.current()->gateway : QString();
}
QString CameraClient::DeviceModel() const {
    return discovery_.current() ? discovery_.current()->model : QString();
}
QString CameraClient::DeviceCaption() const {
    return discovery_.current() ? discovery_.current()->caption : QString();
}
int16_t CameraClient::DeviceLoginParam() const {
    return discovery_.current() ? discovery_.current()->loginParam : 0;
}
QString CameraClient::DeviceFlags() const {
    return discovery_.current() ? discovery_.current()->flags : QString();
}
QString CameraClient::DeviceInterface() const {
    return discovery_.current() ? discovery_.current()->interfaceName : QString();
}

// The stored login info is given only for the login scheme the current device reported. A zero
// scheme, a different scheme or no current device gets the all-zero text.
QString CameraClient::LoginInfo(int32_t loginParam) const {
    const FoundDevice* d = discovery_.current();
    if (!d || loginParam == 0 || loginParam != d->loginParam)
        return ZeroLoginInfo;
    return d->loginInfo;
}

void CameraClient::RemoteIP(const QString& ip) {
    channel_.setAddress(ip);
}
void CameraClient::RemoteMAC(const QString& mac) {
    channel_.setMac(mac);
}
void CameraClient::RemotePort(int32_t port) {
    // Kept only for AddressInUse, which tries its TCP connection on this port.
    remotePort_ = port;
}
void CameraClient::ConfigPort(int32_t port) {
    channel_.setConfigPort(port);
}

// Kept for callers that set them; the protocol has no use for these two flags.
void CameraClient::StateFlagA(int32_t) {}
void CameraClient::StateFlagB(int32_t) {}

void CameraClient::LoginID(const QString& id) {
    session_.setLoginId(id);
}
void CameraClient::LoginPassword(const QString& password) {
    session_.setPassword(password);
}

void CameraClient::UseLoginInfo(int32_t, const QString& info) {
    const auto parsed = auth::parseLoginInfo(utf8(info.trimmed()));
    // A text that is not ten hex pairs, or is all zeros, clears the expected login info instead of
    // setting it.
    session_.expectLoginInfo(parsed && !auth::isZeroLoginInfo(*parsed) ? parsed : std::nullopt);
}

// The flag passed to CameraError is true only for the NoAnswer and Unconfirmed failures.
void CameraClient::require(const std::optional<Problem>& problem, const QString& what) const {
    if (!problem)
        return;
    throw CameraError(describeFailure(what, problem->failure, channel_.cameraText(problem->failure),
                                      problem->code, problem->detail),
                      problem->failure == Failure::NoAnswer || problem->failure == Failure::Unconfirmed);
}

// Wireless keys are read only inside a session: a client that has logged in (or was given the
// login) asks for them sealed; any other read goes out in the clear, padded.
QString CameraClient::GetItem(int32_t item) {
    // Cleared first, so every path that gets no answer leaves Connected() at 0.
    connected_ = 0;
    if (channel_.unreachable(RequestChannel::Needs::UsableAddress))
        return QString();
    wire::Message request = channel_.newRequest(wire::Op::GetItem);
    request.setU32(wire::Field::Item, static_cast<uint32_t>(item));
    if (items::isSecretItem(item) && session_.hasAccount()) {
        const auto answer = session_.sealedAsAccount(wire::Op::GetItem, request);
        // Only silence keeps connected_ at 0. A refusal still proves the camera answered, so it
        // gives "" with connected_ at -1.
        if (answer.problem && answer.problem->failure == Failure::NoAnswer)
            return QString();
        connected_ = -1;
        return answer.problem ? QString() : fromUtf8(answer.reply.text(wire::Field::Value));
    }
    wire::padRequest(request);
    const RequestChannel::Outcome outcome = channel_.exchange(request);
    if (!outcome.answered())
        return QString();
    connected_ = -1;
    // A request that was answered but not accepted returns "" with connected_ at -1.
    return outcome.accepted() ? fromUtf8(outcome.reply->text(wire::Field::Value)) : QString();
}

// The value travels with its own length; `length` (its length in characters) adds nothing to it.
void CameraClient::SetItem(int32_t item, const QString& value, int32_t) {
    wire::Message fields;
    fields.setU32(wire::Field::Item, static_cast<uint32_t>(item));
    fields.setText(wire::Field::Value, utf8(value));
    // Only the fields are built here; session_.change takes them with the op.
    require(session_.change(wire::Op::SetItem, fields),
            QStringLiteral("Writing setting %1 to the camera").arg(item));
}

int32_t CameraClient::Connected() const {
    return connected_;
}
int32_t CameraClient::WirelessFlag() {
    return channel_.wireless();
}

void CameraClient::ChangeAccount(const QString& id, const QString& password) {
    require(session_.changeAccount(id, password),
            QStringLiteral("Changing the camera's administrator account"));
}

int32_t CameraClient::CheckLogin(const QString& id, const QString& password) {
    // The refusal starts as a wrong account, and a refusal that matches none of the specific cases
    // below keeps it.
    loginRefusal_ = LoginRefusal::WrongAccount;
    loginLockSeconds_ = 0;
    if (channel_.unreachable(RequestChannel::Needs::UsableAddress)) {
        loginRefusal_ = LoginRefusal::NoAnswer;
        return 0;
    }
    // A check is a login of its own, whatever session there is: the password is what is being asked.
    if (const auto problem =
            session_.sealed(wire::Op::CheckLogin, wire::Message{}, id, password, true).problem) {
        if (problem->failure == Failure::NoAnswer) {
            loginRefusal_ = LoginRefusal::NoAnswer;
        } else if (problem->failure == Failure::WeakLoginCost) {
            loginRefusal_ = LoginRefusal::WeakCamera;
        } else if (problem->failure == Failure::CostlyLogin) {
            loginRefusal_ = LoginRefusal::CostlyCamera;
        } else if (problem->code == wire::ErrorCode::LockedOut) {
            loginRefusal_ = LoginRefusal::LockedOut;
            // The camera's lock time is capped at 86400 s, one day, before it is narrowed to
            // int32_t.
            loginLockSeconds_ = static_cast<int32_t>(std::min<uint32_t>(problem->detail, 86400));
        }
        return 0;
    }
    loginRefusal_ = LoginRefusal::None;
    // Later requests of this client go on in the session just opened.
    session_.setLoginId(id);
    session_.setPassword(password);
    return -1;
}

void CameraClient::SetNetwork(const QString& ip, const QString& mask, const QString& gateway) {
    const QString what = QStringLiteral("Changing the camera's network address");
    // A network change needs the camera's MAC; without one, require throws before anything is
    // sent.
    require(channel_.unreachable(RequestChannel::Needs::Mac), what);
    wire::Message fields;
    fields.setText(wire::Field::Ip, utf8(ip));
    fields.setText(wire::Field::Mask, utf8(mask));
    fields.setText(wire::Field::Gateway, utf8(gateway));
    require(session_.change(wire::Op::SetNetwork, fields), what);
}

void CameraClient::Restart(int32_t, int32_t) {
    require(session_.change(wire::Op::Restart, wire::Message{}), QStringLiteral("Restarting the camera"));
}

int32_t CameraClient::AddressInUse() {
    // A text that is not an address cannot be occupied.
    if (channel_.unreachable(RequestChannel::Needs::Address))
        return 0;
    // remotePort_ goes in as the TCP port, so a port outside 1-65535 leaves the probe alone to
    // decide.
    switch (addressUse(channel_, settings_, *channel_.address(), remotePort_)) {
    case AddressUse::InUse:
        return -1;
    case AddressUse::Free:
        return 0;
    case AddressUse::NotKnown:
        break;
    }
    // Reached only for NotKnown, since the other two cases return.
    return 1;
}

} // namespace lumen::camera

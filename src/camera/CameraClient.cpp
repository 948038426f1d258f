#include "camera/CameraClient.h"

#include "camera/Addresses.h"
#include "camera/CameraError.h"
#include "camera/FailureText.h"
#include "camera/MessageText.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <algorithm>

namespace lumen::camera {

namespace {

const QString ZeroLoginInfo = QStringLiteral("00.00.00.00.00.00.00.00.00.00");

FoundDevice deviceFrom(const wire::Message& reply) {
    FoundDevice d;
    d.mac = reply.header.mac;
    d.ip = fromUtf8(reply.text(wire::Field::Ip));
    d.mask = fromUtf8(reply.text(wire::Field::Mask));
    d.gateway = fromUtf8(reply.text(wire::Field::Gateway));
    d.model = fromUtf8(reply.text(wire::Field::Model));
    d.caption = fromUtf8(reply.text(wire::Field::Caption));
    d.flags = fromUtf8(reply.text(wire::Field::Flags));
    d.loginParam = static_cast<int16_t>(reply.u16(wire::Field::LoginParam).value_or(0));
    d.loginInfo = QString::fromStdString(
        auth::loginInfoText(fixed<10>(reply, wire::Field::LoginInfo).value_or(auth::LoginInfo{})));
    d.wireless = reply.u8(wire::Field::Wireless).value_or(0);
    return d;
}

} // namespace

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
    return [settings, memory, choice = std::move(choice)] {
        ClientSettings now = settings;
        if (now.lanMode)
            now.interfaces = choice->names();
        return std::make_unique<CameraClient>(now, memory);
    };
}

std::optional<wire::ErrorCode> CameraClient::Outcome::error() const {
    if (!reply || !reply->header.isError())
        return std::nullopt;
    return static_cast<wire::ErrorCode>(reply->u16(wire::Field::ErrorCode).value_or(0));
}

CameraClient::CameraClient(const ClientSettings& settings, std::shared_ptr<ClientMemory> memory)
    : settings_(settings), memory_(std::move(memory)), transport_(makeTransport(settings)) {
    auth::ensureInitialised();
    auth::fillRandom(reinterpret_cast<uint8_t*>(&nextRequestId_), sizeof nextRequestId_);
}

void CameraClient::Search() {
    devices_.clear();
    unlisted_.clear();
    deviceIndex_ = 0;
    wire::Message probe = newRequest(wire::Op::Discover);
    probe.header.mac = {};
    probe.header.ip = 0;
    wire::padRequest(probe);
    const wire::Bytes datagram = *wire::encode(probe);
    const qint64 sentBefore = transport_->datagramsSent();

    QElapsedTimer clock;
    clock.start();
    std::size_t nextProbe = 0;
    const auto& probes = settings_.searchProbesMs;
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int interfaceIndex) {
        if (m.header.isReply() && !m.header.isError() && m.header.op == wire::Op::Discover &&
            m.header.requestId == probe.header.requestId)
            noteDiscovered(m, interfaceIndex, clock.elapsed());
        return false;
    };
    lastSearch_ = {};
    for (;;) {
        const qint64 now = clock.elapsed();
        if (nextProbe < probes.size() && now >= probes[nextProbe]) {
            transport_->send(datagram, configPort_, Transport::AllInterfaces);
            ++nextProbe;
            continue;
        }
        // The maximum window holds however many replies keep arriving: every wait below ends by it.
        const qint64 end =
            std::min<qint64>(lastSearch_.lastNewMs + settings_.searchQuietMs, settings_.searchMaxMs);
        if (now >= end)
            break;
        qint64 wake = end;
        if (nextProbe < probes.size())
            wake = std::min<qint64>(wake, probes[nextProbe]);
        transport_->receive(QDeadlineTimer(std::max<qint64>(0, wake - now)), accept);
    }
    lastSearch_.found = DeviceCount();
    lastSearch_.totalMs = clock.elapsed();
    lastSearch_.datagramsSent = transport_->datagramsSent() - sentBefore;
    lastSearch_.notListed = static_cast<int>(unlisted_.size());
}

bool CameraClient::noteDiscovered(const wire::Message& reply, int interfaceIndex, qint64 elapsedMs,
                                  bool byRange) {
    // Devices beyond the cap are counted, not kept; the count itself is bounded so that a flood of
    // invented MACs cannot grow it without limit.
    constexpr std::size_t UnlistedCounted = 65536;
    const wire::Mac& mac = reply.header.mac;
    const bool known =
        std::any_of(devices_.begin(), devices_.end(), [&](const FoundDevice& d) { return d.mac == mac; });
    if (known || unlisted_.count(mac))
        return false;
    if (devices_.size() >= static_cast<std::size_t>(std::max(0, settings_.maxDevices))) {
        if (unlisted_.size() < UnlistedCounted)
            unlisted_.insert(mac);
        return false;
    }
    FoundDevice device = deviceFrom(reply);
    device.interfaceName = transport_->interfaceName(interfaceIndex);
    device.foundByRange = byRange;
    const uint32_t ip = parseIPv4(device.ip).value_or(0);
    if (byRange)
        memory_->routes.learnRouted(mac, ip);
    else
        memory_->routes.learn(mac, ip, interfaceIndex);
    devices_.push_back(std::move(device));
    lastSearch_.lastNewMs = elapsedMs;
    return true;
}

bool CameraClient::DeviceFoundByRange() const {
    return current() && current()->foundByRange;
}

void CameraClient::AddDevices(const std::vector<FoundDevice>& devices) {
    for (const FoundDevice& d : devices) {
        const bool known = std::any_of(devices_.begin(), devices_.end(),
                                       [&](const FoundDevice& listed) { return listed.mac == d.mac; });
        if (!known && devices_.size() < static_cast<std::size_t>(std::max(0, settings_.maxDevices)))
            devices_.push_back(d);
    }
}

int32_t CameraClient::DeviceCount() const {
    return static_cast<int32_t>(devices_.size());
}
void CameraClient::DeviceIndex(int32_t index) {
    deviceIndex_ = index;
}

const FoundDevice* CameraClient::current() const {
    if (deviceIndex_ < 0 || deviceIndex_ >= DeviceCount())
        return nullptr;
    return &devices_[static_cast<std::size_t>(deviceIndex_)];
}

QString CameraClient::DeviceMAC() const {
    return current() ? decimalMac(current()->mac) : QString();
}
QString CameraClient::DeviceIP() const {
    return current() ? current()->ip : QString();
}
QString CameraClient::DeviceSubnetMask() const {
    return current() ? current()->mask : QString();
}
QString CameraClient::DeviceGateway() const {
    return current() ? current()->gateway : QString();
}
QString CameraClient::DeviceModel() const {
    return current() ? current()->model : QString();
}
QString CameraClient::DeviceCaption() const {
    return current() ? current()->caption : QString();
}
int16_t CameraClient::DeviceLoginParam() const {
    return current() ? current()->loginParam : 0;
}
QString CameraClient::DeviceFlags() const {
    return current() ? current()->flags : QString();
}

QString CameraClient::LoginInfo(int32_t loginParam) const {
    const FoundDevice* d = current();
    if (!d || loginParam == 0 || loginParam != d->loginParam)
        return ZeroLoginInfo;
    return d->loginInfo;
}

QString CameraClient::DeviceInterface() const {
    return current() ? current()->interfaceName : QString();
}

QString CameraClient::SearchNote() const {
    if (!transport_->hasInterfaces())
        return settings_.interfaces.isEmpty()
                   ? QStringLiteral("No network connection to search on: no network interface of this "
                                    "computer is up with an IPv4 address. Connect it to the cameras' "
                                    "network, then click Search.")
                   : QStringLiteral("The network interface %1 is not up with an IPv4 address, so no "
                                    "camera can be found on it. Connect it, or choose another interface, "
                                    "then search again.")
                         .arg(settings_.interfaces.join(QStringLiteral(", ")));
    if (lastSearch_.notListed > 0)
        return QStringLiteral("%1 more devices answered but are not listed: the list holds the first %2. "
                              "Search a smaller part of the network to see them.")
            .arg(lastSearch_.notListed)
            .arg(settings_.maxDevices);
    return {};
}

void CameraClient::RemoteIP(const QString& ip) {
    remoteIpText_ = ip.trimmed();
    remoteIp_ = parseIPv4(remoteIpText_);
}

void CameraClient::RemoteMAC(const QString& mac) {
    remoteMac_ = parseMac(mac);
}
void CameraClient::RemotePort(int32_t port) {
    remotePort_ = port;
}

void CameraClient::ConfigPort(int32_t port) {
    if (port > 0 && port <= 65535)
        configPort_ = static_cast<quint16>(port);
}

// Kept for callers that set them; the protocol has no use for these two flags.
void CameraClient::StateFlagA(int32_t) {}
void CameraClient::StateFlagB(int32_t) {}

void CameraClient::LoginID(const QString& id) {
    loginId_ = id;
}
void CameraClient::LoginPassword(const QString& password) {
    loginPassword_ = password;
}

void CameraClient::UseLoginInfo(int32_t, const QString& info) {
    const auto parsed = auth::parseLoginInfo(utf8(info.trimmed()));
    expectedLoginInfo_ = parsed && !auth::isZeroLoginInfo(*parsed) ? parsed : std::nullopt;
}

wire::Message CameraClient::newRequest(wire::Op op) {
    wire::Message m;
    m.header.op = op;
    if (++nextRequestId_ == 0)
        ++nextRequestId_;
    m.header.requestId = nextRequestId_;
    if (remoteMac_)
        m.header.mac = *remoteMac_;
    if (remoteIp_)
        m.header.ip = *remoteIp_;
    return m;
}

void CameraClient::noteDeviceInfo(const wire::Message& reply) {
    if (auto wireless = reply.u8(wire::Field::Wireless))
        wireless_ = *wireless;
}

CameraClient::Outcome CameraClient::exchange(const wire::Bytes& datagram, const wire::Header& sent,
                                             const Accept& acceptable, bool refusalsWait) {
    Outcome outcome;
    std::optional<wire::Message> refusal;
    QDeadlineTimer refusalWait; // until when a real answer may still overrule the refusal
    int timeout = settings_.replyTimeoutMs;
    int answeredOn = Transport::AllInterfaces;
    auto accept = [&](const wire::Message& m, std::span<const uint8_t> raw, int interfaceIndex) {
        if (!m.header.isReply() || m.header.op != sent.op || m.header.requestId != sent.requestId)
            return false;
        if (!isZeroMac(sent.mac) && m.header.mac != sent.mac)
            return false;
        if (acceptable && !acceptable(m, raw))
            return false;
        answeredOn = interfaceIndex;
        if (refusalsWait && m.header.isError()) {
            if (!refusal) {
                refusal = m;
                refusalWait = QDeadlineTimer(timeout);
            }
            return false;
        }
        outcome.reply = m;
        return true;
    };
    // A camera known to answer on one interface is asked there only; the last try asks everywhere,
    // in case it has been moved to another segment meanwhile. A camera found by a range search is
    // asked at its address, through the routers; a request by MAC alone can only go to the segments.
    const int known = memory_->routes.interfaceFor(sent.mac, sent.ip);
    const bool routed = known == CameraRoutes::Routed && sent.ip != 0;
    for (int attempt = 0; attempt < settings_.tries && !refusal; ++attempt, timeout *= 2) {
        const bool last = attempt + 1 == settings_.tries;
        if (routed)
            transport_->sendTo(datagram, sent.ip, configPort_);
        else
            transport_->send(datagram, configPort_,
                             last || known == CameraRoutes::Routed ? Transport::AllInterfaces : known);
        if (transport_->receive(QDeadlineTimer(timeout), accept))
            break;
        // A refusal before a session cannot be told from a forgery, and the real answer may be right
        // behind it: it gets a whole wait from the refusal's arrival, however late in the try that was.
        if (refusal && !refusalWait.hasExpired() && transport_->receive(refusalWait, accept))
            break;
    }
    if (!outcome.reply && refusal)
        outcome.reply = refusal;
    if (outcome.reply) {
        noteDeviceInfo(*outcome.reply);
        // The interface a unicast reply came in on is the router's, not the camera's segment.
        if (!isZeroMac(outcome.reply->header.mac) && !routed)
            memory_->routes.learn(outcome.reply->header.mac, outcome.reply->header.ip, answeredOn);
    }
    return outcome;
}

CameraClient::Outcome CameraClient::exchange(const wire::Message& request, bool refusalsWait) {
    const auto datagram = wire::encode(request);
    return datagram ? exchange(*datagram, request.header, {}, refusalsWait) : Outcome{};
}

void CameraClient::require(const std::optional<Problem>& problem, const QString& what) const {
    if (!problem)
        return;
    const QString camera = problem->failure == Failure::BadAddress ? remoteIpText_
                           : remoteIpText_.isEmpty() && remoteMac_ ? decimalMac(*remoteMac_)
                                                                   : remoteIpText_;
    throw CameraError(describeFailure(what, problem->failure, camera, problem->code, problem->detail));
}

// Wireless keys are read only inside a session: a client that has logged in (or was given the
// login) asks for them sealed; any other read goes out in the clear, padded.
QString CameraClient::GetItem(int32_t item) {
    connected_ = 0;
    if (!remoteIpText_.isEmpty() && !remoteIp_)
        return QString(); // nothing can answer at a text that is not an address
    wire::Message request = newRequest(wire::Op::GetItem);
    request.setU32(wire::Field::Item, static_cast<uint32_t>(item));
    if (items::isSecretItem(item) && !loginId_.isEmpty()) {
        const Sealed answer = sealed(wire::Op::GetItem, request, loginId_, loginPassword_);
        if (answer.problem && answer.problem->failure == Failure::NoAnswer)
            return QString();
        connected_ = -1;
        return answer.problem ? QString() : fromUtf8(answer.reply.text(wire::Field::Value));
    }
    wire::padRequest(request);
    const Outcome outcome = exchange(request);
    if (!outcome.answered())
        return QString();
    connected_ = -1;
    return outcome.accepted() ? fromUtf8(outcome.reply->text(wire::Field::Value)) : QString();
}

// The value travels with its own length; `length` (its length in characters) adds nothing to it.
void CameraClient::SetItem(int32_t item, const QString& value, int32_t) {
    wire::Message fields;
    fields.setU32(wire::Field::Item, static_cast<uint32_t>(item));
    fields.setText(wire::Field::Value, utf8(value));
    require(changed(wire::Op::SetItem, fields, QString()),
            QStringLiteral("Writing setting %1 to the camera").arg(item));
}

int32_t CameraClient::Connected() const {
    return connected_;
}
int32_t CameraClient::WirelessFlag() {
    return wireless_;
}

// The new account's key is derived here, at the program's own cost (never below the camera's), and
// travels inside the session only; the cost goes with it.
void CameraClient::ChangeAccount(const QString& id, const QString& password) {
    const QString what = QStringLiteral("Changing the camera's administrator account");
    if (!remoteIpText_.isEmpty() && !remoteIp_)
        require(Problem{Failure::BadAddress}, what);
    require(ensureSession(loginId_, loginPassword_, false), what);
    const auto salt = auth::randomBytes<16>();
    const auth::KdfParams cost = auth::programKdf(session_->kdf);
    const auto key = keyFor(password, salt, cost);
    if (!key)
        require(Problem{Failure::CostlyLogin}, what);
    wire::Message fields;
    fields.setText(wire::Field::Value, utf8(id));
    fields.set(wire::Field::Salt, wire::Bytes(salt.begin(), salt.end()));
    fields.setU32(wire::Field::KdfOps, cost.ops);
    fields.setU32(wire::Field::KdfMem, cost.mem);
    fields.set(wire::Field::NewKey, wire::Bytes(key->begin(), key->end()));
    require(changed(wire::Op::ChangeAccount, fields, what), what);
}

int32_t CameraClient::CheckLogin(const QString& id, const QString& password) {
    loginRefusal_ = LoginRefusal::WrongAccount;
    loginLockSeconds_ = 0;
    if (!remoteIpText_.isEmpty() && !remoteIp_) {
        loginRefusal_ = LoginRefusal::NoAnswer;
        return 0;
    }
    // A check is a login of its own, whatever session there is: the password is what is being asked.
    if (const auto problem = sealed(wire::Op::CheckLogin, wire::Message{}, id, password, true).problem) {
        if (problem->failure == Failure::NoAnswer) {
            loginRefusal_ = LoginRefusal::NoAnswer;
        } else if (problem->failure == Failure::WeakLoginCost) {
            loginRefusal_ = LoginRefusal::WeakCamera;
        } else if (problem->failure == Failure::CostlyLogin) {
            loginRefusal_ = LoginRefusal::CostlyCamera;
        } else if (problem->code == wire::ErrorCode::LockedOut) {
            loginRefusal_ = LoginRefusal::LockedOut;
            loginLockSeconds_ = static_cast<int32_t>(std::min<uint32_t>(problem->detail, 86400));
        }
        return 0;
    }
    loginRefusal_ = LoginRefusal::None;
    // Later requests of this client go on in the session just opened.
    loginId_ = id;
    loginPassword_ = password;
    return -1;
}

void CameraClient::SetNetwork(const QString& ip, const QString& mask, const QString& gateway) {
    const QString what = QStringLiteral("Changing the camera's network address");
    if (!remoteMac_)
        require(Problem{Failure::NoMac}, what);
    wire::Message fields;
    fields.setText(wire::Field::Ip, utf8(ip));
    fields.setText(wire::Field::Mask, utf8(mask));
    fields.setText(wire::Field::Gateway, utf8(gateway));
    require(changed(wire::Op::SetNetwork, fields, what), what);
}

void CameraClient::Restart(int32_t, int32_t) {
    require(changed(wire::Op::Restart, wire::Message{}, QString()), QStringLiteral("Restarting the camera"));
}

int32_t CameraClient::AddressInUse() {
    if (!remoteIp_)
        return 0; // a text that is not an address cannot be occupied
    wire::Message probe = newRequest(wire::Op::AddressProbe);
    probe.header.mac = {};
    probe.setU32(wire::Field::ProbeAddress, *remoteIp_);
    wire::padRequest(probe);
    if (!settings_.lanMode)
        return exchange(probe).answered() ? -1 : 0;

    // On a LAN a device that ignores our probe may still be there: a TCP connection that succeeds
    // or is actively refused proves it. Both questions run at once, within one bounded wait.
    const QDeadlineTimer deadline(settings_.addressCheckMs);
    QTcpSocket tcp;
    tcp.setProxy(QNetworkProxy::NoProxy);
    const bool tcpAsked = remotePort_ > 0 && remotePort_ <= 65535;
    if (tcpAsked)
        tcp.connectToHost(QHostAddress(*remoteIp_), static_cast<quint16>(remotePort_));
    const auto datagram = wire::encode(probe);
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int) {
        return m.header.isReply() && m.header.op == wire::Op::AddressProbe &&
               m.header.requestId == probe.header.requestId;
    };
    // Whichever answers first decides; the probe is resent after each silent interval, and the
    // connection attempt runs meanwhile, looked at between short waits for the probe's answer.
    const auto tcpFoundAHost = [&] {
        if (!tcpAsked)
            return false;
        if (tcp.state() != QAbstractSocket::UnconnectedState && tcp.waitForConnected(1))
            return true;
        return tcp.error() == QAbstractSocket::ConnectionRefusedError;
    };
    constexpr int SliceMs = 25;
    int resendAfter = std::max(1, settings_.replyTimeoutMs / 2);
    QDeadlineTimer resend(0);
    while (!deadline.hasExpired()) {
        if (resend.hasExpired()) {
            transport_->send(*datagram, configPort_, Transport::AllInterfaces);
            resend.setRemainingTime(resendAfter);
            resendAfter *= 2;
        }
        QDeadlineTimer slice(SliceMs);
        if (slice.deadline() > deadline.deadline())
            slice = deadline;
        if (transport_->receive(slice, accept))
            return -1;
        if (tcpFoundAHost())
            return -1;
    }
    tcp.abort();
    return 0;
}

} // namespace lumen::camera

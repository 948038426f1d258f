#include "camera/RequestChannel.h"

#include "camera/Addresses.h"
#include "camera/CameraItems.h"

namespace lumen::camera {

RequestChannel::RequestChannel(const ClientSettings& settings, std::shared_ptr<ClientMemory> memory)
    : settings_(settings), memory_(std::move(memory)), transport_(makeTransport(settings)),
      configPort_(items::ConfigPort) {
    auth::ensureInitialised();
    auth::fillRandom(reinterpret_cast<uint8_t*>(&nextRequestId_), sizeof nextRequestId_);
}

void RequestChannel::setAddress(const QString& ipText) {
    ipText_ = ipText.trimmed();
    ip_ = parseIPv4(ipText_);
}

void RequestChannel::setMac(const QString& macText) {
    mac_ = parseMac(macText);
}

void RequestChannel::setConfigPort(int32_t port) {
    if (port > 0 && port <= 65535)
        configPort_ = static_cast<quint16>(port);
}

QString RequestChannel::cameraText(Failure failure) const {
    if (failure != Failure::BadAddress && ipText_.isEmpty() && mac_)
        return decimalMac(*mac_);
    return ipText_;
}

std::optional<Problem> RequestChannel::unreachable(Needs needs) const {
    // Nothing can answer at a text that is not an address, whatever else names the camera.
    const bool unusableAddress = !ipText_.isEmpty() && !ip_;
    switch (needs) {
    case Needs::UsableAddress:
        break;
    case Needs::SomeTarget:
        if (!mac_ && !ip_)
            return Problem{ipText_.isEmpty() ? Failure::NoMac : Failure::BadAddress};
        break;
    case Needs::Mac:
        if (!mac_)
            return Problem{Failure::NoMac};
        break;
    case Needs::Address:
        if (!ip_)
            return Problem{Failure::BadAddress};
        break;
    }
    return unusableAddress ? std::optional(Problem{Failure::BadAddress}) : std::nullopt;
}

bool RequestChannel::reachedAtAddress(const wire::Mac& camera) const {
    return ip_ && memory_->routes.interfaceFor(camera, *ip_) == CameraRoutes::Routed;
}

wire::Message RequestChannel::newRequest(wire::Op op) {
    wire::Message m;
    m.header.op = op;
    if (++nextRequestId_ == 0)
        ++nextRequestId_;
    m.header.requestId = nextRequestId_;
    if (mac_)
        m.header.mac = *mac_;
    if (ip_)
        m.header.ip = *ip_;
    return m;
}

namespace {
// From this try on, a request goes out of every interface (see sendTry).
constexpr int FirstWideTry = 2;
} // namespace

void RequestChannel::sendTry(const wire::Bytes& datagram, const wire::Header& sent, int known,
                             bool everywhere) {
    // A camera known to answer on one interface is asked there only; from the third try on it is
    // asked everywhere, in case it has been moved to another segment meanwhile. A camera found by a range
    // search is asked at its address, through the routers; a request by MAC alone can only go to the
    // segments.
    if (known == CameraRoutes::Routed && sent.ip != 0)
        transport_->sendTo(datagram, sent.ip, configPort_);
    else
        transport_->send(datagram, configPort_,
                         everywhere || known == CameraRoutes::Routed ? Transport::AllInterfaces : known);
}

RequestChannel::Outcome RequestChannel::exchange(const wire::Bytes& datagram, const wire::Header& sent,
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
    const int known = memory_->routes.interfaceFor(sent.mac, sent.ip);
    for (int attempt = 0; attempt < settings_.tries && !refusal;
         ++attempt, timeout = std::min(timeout * 2,
                                       std::max(settings_.replyTimeoutMs, settings_.replyTimeoutMaxMs))) {
        sendTry(datagram, sent, known, attempt >= FirstWideTry || attempt + 1 == settings_.tries);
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
        if (auto wireless = outcome.reply->u8(wire::Field::Wireless))
            wireless_ = *wireless;
        // The interface a unicast reply came in on is the router's, not the camera's segment.
        const bool routed = known == CameraRoutes::Routed && sent.ip != 0;
        if (!isZeroMac(outcome.reply->header.mac) && !routed)
            memory_->routes.learn(outcome.reply->header.mac, outcome.reply->header.ip, answeredOn);
    }
    return outcome;
}

RequestChannel::Outcome RequestChannel::exchange(const wire::Message& request, bool refusalsWait) {
    const auto datagram = wire::encode(request);
    return datagram ? exchange(*datagram, request.header, {}, refusalsWait) : Outcome{};
}

} // namespace lumen::camera

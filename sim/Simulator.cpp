#include "Simulator.h"

#include "HostAddresses.h"
#include "InterfaceLink.h"
#include "JournalText.h"
#include "Scenario.h"
#include "SimCamera.h"
#include "TransferListener.h"
#include "WebPages.h"
#include "camera/Addresses.h"
#include "camera/CameraItems.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lumen::sim {

namespace wire = protocol::wire;

namespace {

constexpr std::size_t SeenRequestsKept = 8192;

// A datagram due to go out at a given time; `order` keeps equal times in the order they were queued.
struct Outgoing {
    Clock::time_point due;
    uint64_t order;
    wire::Bytes data;
    sockaddr_in to;
    // On an interface: a reply to a request sent to one of its addresses goes back by unicast, from
    // `from`; any other by limited broadcast.
    bool unicast = false;
    uint32_t from = 0;
    bool operator>(const Outgoing& o) const { return due != o.due ? due > o.due : order > o.order; }
};

// Who sent a request and its id: both halves of an authenticated request and every retransmission
// have the same key.
struct RequestKey {
    uint32_t address;
    uint16_t port;
    uint32_t requestId;
    wire::Mac mac;
    auto operator<=>(const RequestKey&) const = default;
};

ssize_t receiveFrom(int fd, std::vector<uint8_t>& buffer, sockaddr_in& from) {
    socklen_t fromSize = sizeof from;
    return ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                      &fromSize);
}

} // namespace

struct Simulator::Impl {
    mutable std::mutex mutex;
    std::vector<SimCamera> cameras;
    std::vector<uint32_t> hosts;
    std::deque<JournalEntry> journal;
    std::size_t journalDropped = 0; // entries dropped from the front; journalIndex counts them in
    std::vector<QString> probes;
    bool allowAnyAddress = false;

    // Retransmissions: a journaled request is not journaled again. (A camera answers a repeated
    // sealed request from its own session; it answers nothing while it reboots.)
    std::set<RequestKey> seen;
    std::deque<RequestKey> seenOrder;
    std::map<RequestKey, std::size_t> journalIndex;

    std::priority_queue<Outgoing, std::vector<Outgoing>, std::greater<>> outgoing;
    uint64_t nextOrder = 0;

    int fd = -1;
    int wakeRead = -1, wakeWrite = -1;
    // On a real interface (startOnInterface): the link replies go out on, and the addresses and
    // web pages that make the cameras real hosts.
    std::unique_ptr<InterfaceLink> link;
    std::unique_ptr<HostAddresses> addresses;
    std::unique_ptr<WebPages> web;
    std::unique_ptr<TransferListener> transfers;
    QString addressError; // the last failure to move an address, reported once
    // True when a camera's address or presence may have changed since the interface's addresses were
    // last set: only configuration requests and setCamera change them, so that a flood of searches
    // does not cost a walk over every camera per datagram.
    bool addressesStale = true;
    QHostAddress host;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;

    SimCamera* find(const QString& mac) {
        const auto parsed = camera::parseMac(mac);
        if (!parsed)
            return nullptr;
        for (SimCamera& c : cameras)
            if (c.mac() == *parsed)
                return &c;
        return nullptr;
    }
    SimCamera* find(const wire::Mac& mac) {
        for (SimCamera& c : cameras)
            if (c.mac() == mac)
                return &c;
        return nullptr;
    }
    // The camera a transfer's preamble names. On a wire every camera's address reaches the one
    // listener, so the connection must be to the named camera's own address: otherwise a client
    // that reached camera A could feed camera B, which a real network would never let it do.
    SimCamera* transferTarget(const wire::Mac& mac, uint32_t connectedTo) {
        SimCamera* camera = find(mac);
        if (camera && link && camera->ip() != connectedTo)
            return nullptr;
        return camera;
    }
    void listenForTransfers(uint32_t address);

    // The request being handled was sent to this address of the interface (0: a broadcast, or on
    // loopback).
    uint32_t requestSentTo = 0;

    // `from`: the address that answers (a camera's own, which may have just changed), by default the
    // one the request was sent to.
    void queue(wire::Bytes data, const sockaddr_in& to, Clock::duration delay, uint32_t from = 0) {
        outgoing.push({Clock::now() + delay, nextOrder++, std::move(data), to, requestSentTo != 0,
                       from != 0 ? from : requestSentTo});
    }

    // False when the request was seen before.
    bool remember(const RequestKey& key) {
        if (!seen.insert(key).second)
            return false;
        seenOrder.push_back(key);
        if (seenOrder.size() > SeenRequestsKept) {
            seen.erase(seenOrder.front());
            journalIndex.erase(seenOrder.front());
            seenOrder.pop_front();
        }
        return true;
    }

    JournalEntry* journaled(const RequestKey& key) {
        const auto at = journalIndex.find(key);
        if (at == journalIndex.end() || at->second < journalDropped)
            return nullptr;
        return &journal[at->second - journalDropped];
    }

    void handleDatagram(std::span<const uint8_t> raw, const sockaddr_in& from);
    void holdAddresses();
    std::optional<QString> webPage(uint32_t address);
    void handleConfiguration(const wire::Message& m, std::span<const uint8_t> raw, const sockaddr_in& from,
                             const RequestKey& key);
    // Queues an unauthenticated reply only when it is no larger than three times its request, so that
    // nobody can use the cameras to amplify a flood aimed at someone else.
    void queueUnsealed(wire::Bytes data, std::size_t requestSize, const sockaddr_in& to,
                       Clock::duration delay, uint32_t from = 0);
    void run();
    void sendDue();
};

void Simulator::Impl::queueUnsealed(wire::Bytes data, std::size_t requestSize, const sockaddr_in& to,
                                    Clock::duration delay, uint32_t from) {
    if (data.size() <= 3 * requestSize)
        queue(std::move(data), to, delay, from);
}

void Simulator::Impl::handleDatagram(std::span<const uint8_t> raw, const sockaddr_in& from) {
    if (const auto refusal = wire::unsupportedVersionReply(raw)) {
        queue(*refusal, from, {});
        return;
    }
    const auto message = wire::decode(raw);
    if (!message || message->header.isReply())
        return; // never answer what is malformed or is itself a reply
    const wire::Message& m = *message;
    const auto now = Clock::now();
    const RequestKey key{from.sin_addr.s_addr, from.sin_port, m.header.requestId, m.header.mac};
    switch (m.header.op) {
    case wire::Op::Discover:
        // A Discover naming an address (a range search's probe) is for the camera at that address only.
        for (SimCamera& c : cameras)
            if (!c.silent(now) && c.reachedBy(m.header) && (m.header.ip == 0 || m.header.ip == c.ip())) {
                queueUnsealed(c.discoveryReply(m.header.requestId), raw.size(), from, c.replyDelay(), c.ip());
                c.replied();
            }
        return;
    case wire::Op::AddressProbe: {
        const auto address = m.u32(wire::Field::ProbeAddress);
        if (!address)
            return;
        if (remember(key))
            probes.push_back(camera::dottedIPv4(*address));
        for (SimCamera& c : cameras)
            if (c.occupies(*address, now) && c.reachedBy(m.header)) {
                queueUnsealed(c.probeReply(m.header.requestId), raw.size(), from, c.replyDelay(), c.ip());
                c.replied();
                return;
            }
        for (uint32_t h : hosts)
            if (h == *address) {
                wire::Message reply;
                reply.header = m.header;
                reply.header.flags = wire::FlagReply;
                reply.header.ip = h;
                if (auto encoded = wire::encode(reply))
                    queueUnsealed(std::move(*encoded), raw.size(), from, {}, h);
                return;
            }
        return;
    }
    default:
        handleConfiguration(m, raw, from, key);
    }
}

void Simulator::Impl::handleConfiguration(const wire::Message& m, std::span<const uint8_t> raw,
                                          const sockaddr_in& from, const RequestKey& key) {
    const auto now = Clock::now();
    bool authenticated = false, answered = false, alreadyApplied = false;
    std::optional<QString> journalOp;
    for (SimCamera& c : cameras) {
        if (!c.addressedBy(m.header) || !c.reachedBy(m.header))
            continue;
        if (c.silent(now) || !c.answersConfiguration()) {
            if (!journalOp)
                journalOp = c.journalFor(m);
            continue;
        }
        auto result = c.handle(m, ntohl(from.sin_addr.s_addr), now);
        addressesStale = true;
        authenticated = authenticated || result.authenticated;
        alreadyApplied = alreadyApplied || result.alreadyApplied;
        if (result.confirmedLogin) {
            // The login's exchange journaled as "CheckLogin": it succeeded.
            if (JournalEntry* login = journaled({key.address, key.port, *result.confirmedLogin, c.mac()}))
                login->authenticated = true;
        }
        if (result.journal && !journalOp)
            journalOp = result.journal;
        if (!result.reply)
            continue;
        answered = true;
        c.replied();
        // From the camera's address now: set-item 24 moves it at once, and the reply comes from there.
        if (result.sealed && !result.capped)
            queue(std::move(*result.reply), from, c.replyDelay(), c.ip());
        else
            queueUnsealed(std::move(*result.reply), raw.size(), from, c.replyDelay(), c.ip());
        if (result.journal && c.takePowerCutAfter(*result.journal)) {
            c.powerCut(now);
            addressesStale = true;
        }
    }
    // A request no camera holds is journaled as what it asks for, when that can be read at all.
    if (!journalOp && m.header.op != wire::Op::Secure)
        journalOp = m.header.op == wire::Op::LoginStart || m.header.op == wire::Op::LoginExchange
                        ? QStringLiteral("CheckLogin ") +
                              QString::fromStdString(m.text(wire::Field::LoginId).value_or(""))
                        : sim::journalOp(m);
    if (!journalOp)
        return;
    if (!remember(key)) {
        // A retransmission of a request already journaled.
        if (JournalEntry* entry = journaled(key)) {
            entry->authenticated = entry->authenticated || authenticated;
            entry->answered = entry->answered || answered;
        }
        return;
    }
    JournalEntry entry;
    entry.mac = camera::isZeroMac(m.header.mac) ? QString() : camera::colonMac(m.header.mac);
    entry.ip = m.header.ip ? camera::dottedIPv4(m.header.ip) : QString();
    entry.op = *journalOp;
    entry.authenticated = authenticated;
    entry.answered = answered;
    entry.alreadyApplied = alreadyApplied;
    journalIndex[key] = journalDropped + journal.size();
    journal.push_back(entry);
    if (journal.size() > JournalKept) {
        journal.pop_front();
        ++journalDropped;
    }
}

void Simulator::Impl::sendDue() {
    const auto now = Clock::now();
    while (!outgoing.empty() && outgoing.top().due <= now) {
        const Outgoing& o = outgoing.top();
        if (link && o.unicast)
            link->unicast(o.data, o.to, o.from);
        else if (link)
            link->broadcast(o.data, ntohs(o.to.sin_port));
        else
            ::sendto(fd, o.data.data(), o.data.size(), 0, reinterpret_cast<const sockaddr*>(&o.to),
                     sizeof o.to);
        outgoing.pop();
    }
}

void Simulator::Impl::run() {
    std::vector<uint8_t> buffer(65536);
    while (!stopping) {
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex);
            sendDue();
            if (!outgoing.empty()) {
                const auto wait =
                    std::chrono::ceil<std::chrono::milliseconds>(outgoing.top().due - Clock::now());
                timeoutMs = static_cast<int>(std::max<long long>(0, wait.count()));
            }
        }
        std::vector<pollfd> fds = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (transfers) {
            std::lock_guard lock(mutex);
            const int flashWait = transfers->prepare(fds, Clock::now());
            if (flashWait >= 0)
                timeoutMs = timeoutMs < 0 ? flashWait : std::min(timeoutMs, flashWait);
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        if (transfers) {
            std::lock_guard lock(mutex);
            const auto now = Clock::now();
            for (SimCamera& c : cameras)
                c.tick(now);
            transfers->serve(fds, 2, now);
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        for (;;) {
            sockaddr_in from{};
            uint32_t sentTo = 0;
            const ssize_t size = link ? link->receive(buffer, from, sentTo) : receiveFrom(fd, buffer, from);
            if (size < 0)
                break;
            std::lock_guard lock(mutex);
            requestSentTo = sentTo;
            handleDatagram(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(size)), from);
            if (addresses && addressesStale)
                holdAddresses();
            // Replies fall due while requests keep arriving (a range search sends thousands a
            // second): they leave on time instead of after the last request of the burst.
            sendDue();
        }
    }
}

void Simulator::Impl::holdAddresses() {
    std::map<uint32_t, int> wanted;
    for (uint32_t h : hosts)
        wanted[h] = 24;
    for (const SimCamera& c : cameras)
        // A camera keeps its address through a restart.
        if (c.switchedOn())
            wanted[c.ip()] = prefixLength(c.mask()).value_or(32);
    try {
        addresses->hold(wanted);
        addressError.clear();
        addressesStale = false;
    } catch (const std::exception& e) {
        const QString what = QString::fromStdString(e.what());
        if (what != addressError)
            std::cerr << "camsim: " << e.what() << std::endl;
        addressError = what;
    }
}

std::optional<QString> Simulator::Impl::webPage(uint32_t address) {
    std::lock_guard lock(mutex);
    for (const SimCamera& c : cameras)
        if (c.ip() == address && c.switchedOn()) {
            const auto view = camera::colonMac(c.mac());
            return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>"
                                  "<p>Camera %2 at %3</p></body></html>")
                .arg(c.caption().toHtmlEscaped(), view, c.ipText());
        }
    return std::nullopt;
}

void Simulator::Impl::listenForTransfers(uint32_t address) {
    transfers =
        std::make_unique<TransferListener>(address, [this](const wire::Mac& mac, uint32_t connectedTo) {
            return transferTarget(mac, connectedTo);
        });
    for (SimCamera& c : cameras)
        c.setTransferPort(transfers->port());
}

Simulator::Simulator(const nlohmann::json& scenario) : impl_(std::make_unique<Impl>()) {
    const ScenarioConfig config = parseScenario(scenario);
    for (const CameraConfig& c : config.cameras)
        impl_->cameras.emplace_back(c);
    impl_->hosts = config.hosts;
}

Simulator::~Simulator() {
    stop();
}

void Simulator::allowNonLoopback() {
    impl_->allowAnyAddress = true;
}

void Simulator::start(const QHostAddress& host, quint16 port) {
    if (impl_->thread.joinable())
        throw std::logic_error("the simulator is already running");
    if (host.protocol() != QAbstractSocket::IPv4Protocol || (!host.isLoopback() && !impl_->allowAnyAddress))
        throw std::invalid_argument("the simulator listens on a loopback IPv4 address only, not " +
                                    host.toString().toStdString());
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot open a UDP socket: ") + std::strerror(errno));
    const int bufferSize = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(host.toIPv4Address());
    socklen_t size = sizeof address;
    int pipeFds[2];
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::pipe(pipeFds) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("cannot listen on " + host.toString().toStdString() + ":" +
                                 std::to_string(port) + ": " + why);
    }
    try {
        impl_->listenForTransfers(host.toIPv4Address());
    } catch (const std::exception&) {
        ::close(fd);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw;
    }
    impl_->fd = fd;
    impl_->wakeRead = pipeFds[0];
    impl_->wakeWrite = pipeFds[1];
    impl_->host = host;
    impl_->port = ntohs(address.sin_port);
    impl_->stopping = false;
    impl_->thread = std::thread([this] { impl_->run(); });
}

void Simulator::stop() {
    if (!impl_->thread.joinable())
        return;
    impl_->stopping = true;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(impl_->wakeWrite, &byte, 1);
    impl_->thread.join();
    impl_->transfers.reset();
    if (impl_->link) {
        impl_->web.reset();
        impl_->addresses.reset();
        impl_->link.reset(); // closes its own sockets
    } else {
        ::close(impl_->fd);
    }
    ::close(impl_->wakeRead);
    ::close(impl_->wakeWrite);
    impl_->fd = impl_->wakeRead = impl_->wakeWrite = -1;
}

void Simulator::startOnInterface(const QString& interfaceName) {
    if (impl_->thread.joinable())
        throw std::logic_error("the simulator is already running");
    impl_->link =
        std::make_unique<InterfaceLink>(interfaceName, static_cast<uint16_t>(camera::items::ConfigPort));
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error(std::string("cannot create the simulator's wake-up pipe: ") +
                                 std::strerror(errno));
    impl_->addresses = std::make_unique<HostAddresses>(interfaceName);
    impl_->holdAddresses();
    if (!impl_->addressError.isEmpty())
        throw std::runtime_error(impl_->addressError.toStdString());
    impl_->web =
        std::make_unique<WebPages>([impl = impl_.get()](uint32_t address) { return impl->webPage(address); });
    // Every address the cameras hold now or later is the interface's, so one listener on all of
    // them serves each camera at its own address (transferTarget keeps them apart).
    impl_->listenForTransfers(INADDR_ANY);
    impl_->fd = impl_->link->receiveSocket();
    impl_->wakeRead = pipeFds[0];
    impl_->wakeWrite = pipeFds[1];
    impl_->host = QHostAddress(QHostAddress::AnyIPv4);
    impl_->port = static_cast<quint16>(camera::items::ConfigPort);
    impl_->stopping = false;
    impl_->thread = std::thread([this] { impl_->run(); });
}

QHostAddress Simulator::host() const {
    return impl_->host;
}
quint16 Simulator::port() const {
    return impl_->port;
}

std::vector<JournalEntry> Simulator::journal() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->journal.begin(), impl_->journal.end()};
}

std::size_t Simulator::journalDropped() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->journalDropped;
}

std::vector<QString> Simulator::probes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->probes;
}

void Simulator::setCamera(const QString& mac, std::optional<bool> answers, std::optional<bool> present,
                          const std::optional<QString>& ip) {
    std::lock_guard lock(impl_->mutex);
    SimCamera* c = impl_->find(mac);
    if (!c)
        throw std::invalid_argument("no simulated camera has the MAC " + mac.toStdString());
    const std::optional<uint32_t> address = ip ? camera::parseIPv4(*ip) : std::nullopt;
    if (ip && !address)
        throw std::invalid_argument("not an IPv4 address: " + ip->toStdString());
    if (address) {
        c->moveTo(*address);
        impl_->addressesStale = true;
    }
    if (answers)
        c->setAnswers(*answers);
    if (present) {
        c->setPresent(*present);
        impl_->addressesStale = true;
    }
}

namespace {

SimCamera& knownCamera(SimCamera* camera, const QString& mac) {
    if (!camera)
        throw std::invalid_argument("no simulated camera has the MAC " + mac.toStdString());
    return *camera;
}

} // namespace

void Simulator::powerCut(const QString& mac) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).powerCut(Clock::now());
    impl_->addressesStale = true;
}

void Simulator::powerCutAfter(const QString& mac, const QString& op) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).powerCutAfter(op);
}

void Simulator::stall(const QString& mac, int ms) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).stall(Clock::now() + std::chrono::milliseconds(ms));
}

void Simulator::fallSilentAfter(const QString& mac, int replies) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).fallSilentAfter(replies);
}

void Simulator::clearFaults(const QString& mac) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).clearFaults();
}

std::optional<CameraView> Simulator::camera(const QString& mac) const {
    std::lock_guard lock(impl_->mutex);
    SimCamera* c = impl_->find(mac);
    if (!c)
        return std::nullopt;
    return CameraView{camera::colonMac(c->mac()), c->ipText(), c->mask(), c->gateway(), c->items()};
}

bool Simulator::passwordIs(const QString& mac, const QString& password) const {
    std::lock_guard lock(impl_->mutex);
    SimCamera* c = impl_->find(mac);
    return c && c->passwordIs(password);
}

void Simulator::firmwareFault(const QString& mac, FirmwareFault fault, std::uint64_t offset) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).firmware().setFault(fault, offset);
}

void Simulator::setFlashSpeed(const QString& mac, std::uint64_t bytesPerSecond) {
    std::lock_guard lock(impl_->mutex);
    knownCamera(impl_->find(mac), mac).firmware().setFlashSpeed(bytesPerSecond);
}

std::optional<FirmwareView> Simulator::firmware(const QString& mac) const {
    std::lock_guard lock(impl_->mutex);
    SimCamera* c = impl_->find(mac);
    if (!c)
        return std::nullopt;
    const auto now = Clock::now();
    c->tick(now);
    wire::Message status;
    c->firmware().describe(status, now);
    FirmwareView view;
    view.running = c->firmware().runningVersion();
    view.rollback = status.u64(wire::Field::RunningRollback).value_or(0);
    view.state = c->firmware().state();
    view.otherSlot = static_cast<wire::SlotState>(status.u8(wire::Field::OtherSlot).value_or(0));
    const auto other = status.text(wire::Field::OtherVersion).value_or("");
    view.otherVersion = QString::fromStdString(other);
    view.received = c->firmware().received();
    view.outcome = static_cast<wire::UpdateOutcome>(status.u8(wire::Field::LastOutcome).value_or(0));
    view.silent = c->silent(now);
    return view;
}

} // namespace lumen::sim

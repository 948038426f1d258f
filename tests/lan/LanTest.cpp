// LAN mode as users run it: the real transport in a workstation namespace with two segments, cameras
// served by camsim on the segments' wires, reverse-path filtering as on a desktop and no default
// route. Each test builds its own bed; a bed that cannot be built fails the test with the reason.

#include "FrameCapture.h"
#include "JournaledOps.h"
#include "SecretEncodings.h"
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "camera/CameraItems.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include "protocol/Cpace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumen;
using lantest::journaledOps;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

// Segment 0 (the workstation is 10.77.0.1/24 there): a factory-fresh camera, one in the
// workstation's subnet, one in a foreign subnet. Segment 1 (10.78.0.1/24): another factory-fresh
// camera, and two in foreign subnets, one of them wireless.
const json Segment0 = json::parse(R"({"cameras": [
    {"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20"},
    {"mac": "00:05:5D:00:00:02", "ip": "10.77.0.30"},
    {"mac": "00:05:5D:00:00:03", "ip": "172.16.5.5", "mask": "255.255.0.0", "gateway": "172.16.0.1"}]})");
const json Segment1 = json::parse(R"({"cameras": [
    {"mac": "00:05:5D:00:01:01", "ip": "192.168.0.20"},
    {"mac": "00:05:5D:00:01:02", "ip": "192.168.1.9", "wireless": 1},
    {"mac": "00:05:5D:00:01:03", "ip": "10.20.30.40", "mask": "255.0.0.0", "gateway": "10.0.0.1"}]})");

camera::ClientSettings lanSettings(const QStringList& interfaces = {}) {
    auto s = camera::ClientSettings::lan();
    s.interfaces = interfaces;
    s.replyTimeoutMs = 150;
    s.searchProbesMs = {0, 150, 450};
    s.searchQuietMs = 300;
    s.searchMaxMs = 2000;
    return s;
}

// Runs `lumenstride list --json ARGS` on the calling thread's namespace; MAC -> interface.
std::map<QString, QString> listedCameras(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(LUMENSTRIDE_PATH),
                  QStringList{QStringLiteral("list"), QStringLiteral("--json")} + arguments);
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    std::map<QString, QString> out;
    const QJsonArray cameras = QJsonDocument::fromJson(program.readAllStandardOutput()).array();
    for (const auto& c : cameras) {
        const QString mac = c.toObject().value(QStringLiteral("mac")).toString();
        EXPECT_FALSE(out.count(mac)) << "listed twice: " << mac.toStdString();
        out[mac] = c.toObject().value(QStringLiteral("interface")).toString();
    }
    return out;
}

// Points a client at the camera with this MAC, as the last search found it, and logs in.
void selectAndLogIn(camera::CameraClient& cam, const QString& colonMac, const QString& password = "admin") {
    cam.Search();
    for (int i = 0; i < cam.DeviceCount(); ++i) {
        cam.DeviceIndex(i);
        if (camera::colonMac(*camera::parseMac(cam.DeviceMAC())) != colonMac)
            continue;
        cam.RemoteMAC(cam.DeviceMAC());
        cam.RemoteIP(cam.DeviceIP());
        cam.RemotePort(camera::items::WebPort);
        ASSERT_EQ(cam.CheckLogin("admin", password), -1) << "login to " << colonMac.toStdString();
        return;
    }
    FAIL() << "no camera " << colonMac.toStdString() << " was found";
}

QString findIp(camera::CameraClient& cam, const QString& colonMac) {
    cam.Search();
    for (int i = 0; i < cam.DeviceCount(); ++i) {
        cam.DeviceIndex(i);
        if (camera::colonMac(*camera::parseMac(cam.DeviceMAC())) == colonMac)
            return cam.DeviceIP();
    }
    return {};
}

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()

TEST(LanDiscovery, FindsEveryCameraOnceOnBothSegmentsForeignSubnetsIncluded) {
    LanBed bed({Segment0, Segment1});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));

    const std::map<QString, QString> expected = {
        {"00:05:5D:00:00:01", "lan0"}, {"00:05:5D:00:00:02", "lan0"}, {"00:05:5D:00:00:03", "lan0"},
        {"00:05:5D:00:01:01", "lan1"}, {"00:05:5D:00:01:02", "lan1"}, {"00:05:5D:00:01:03", "lan1"}};
    EXPECT_EQ(listedCameras({}), expected);

    // --interface keeps the search to that segment.
    const std::map<QString, QString> secondOnly = {
        {"00:05:5D:00:01:01", "lan1"}, {"00:05:5D:00:01:02", "lan1"}, {"00:05:5D:00:01:03", "lan1"}};
    EXPECT_EQ(listedCameras({"--interface", "lan1"}), secondOnly);
}

// What the main window's interface chooser relies on: the program's factory reads the choice for each
// client it makes.
TEST(LanDiscovery, AFactorysClientsSearchOutOfTheInterfacesChosenWhenTheyAreMade) {
    LanBed bed({Segment0, Segment1});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));

    const auto choice = std::make_shared<camera::InterfaceChoice>(QStringList{"lan1"});
    const camera::CameraAccessFactory cameras = camera::clientFactory(lanSettings(), choice);
    const auto answeredOn = [&cameras] {
        const std::unique_ptr<camera::CameraAccess> cam = cameras();
        cam->Search();
        std::map<QString, int> count;
        for (int i = 0; i < cam->DeviceCount(); ++i) {
            cam->DeviceIndex(i);
            ++count[cam->DeviceInterface()];
        }
        return count;
    };
    EXPECT_EQ(answeredOn(), (std::map<QString, int>{{"lan1", 3}}));
    choice->choose({});
    EXPECT_EQ(answeredOn(), (std::map<QString, int>{{"lan0", 3}, {"lan1", 3}}));
}

TEST(LanAddressInUse, AnOrdinaryHostACameraAndAFreeAddress) {
    LanBed bed({Segment0}, "10.77.0.50/24");
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient cam(lanSettings());

    const struct {
        const char* ip;
        int32_t inUse;
        const char* why;
    } cases[] = {
        {"10.77.0.50", -1, "an ordinary host: only the TCP check finds it"},
        {"10.77.0.30", -1, "a camera in the workstation's subnet"},
        {"172.16.5.5", -1, "a camera in a foreign subnet, found by the segment probe alone"},
        {"192.168.0.20", -1, "a factory-fresh camera"},
        {"10.77.0.77", 0, "nobody"},
        {"192.168.5.5", 0, "nobody, in a subnet with no route"},
    };
    for (const auto& c : cases) {
        cam.RemoteIP(c.ip);
        cam.RemotePort(camera::items::WebPort);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(cam.AddressInUse(), c.inUse) << c.ip << ": " << c.why;
        std::printf("AddressInUse(%s) answered in %lld ms\n", c.ip, static_cast<long long>(took.elapsed()));
    }
}

// A host whose firewall drops every connection attempt unanswered (as many PCs do) and that ignores
// the probe still holds its address: the neighbour it answered as is enough to say "in use". Taking
// its silence for "free" would hand its address to a camera.
TEST(LanAddressInUse, AFirewalledHostIsInUseNotFree) {
    LanBed bed({Segment0}, "10.77.0.50/24");
    REQUIRE_BED(bed);
    // Everything the host sends towards the workstation's subnet goes nowhere, but it still answers
    // who holds 10.77.0.50 on the link.
    for (const char* half : {"10.77.0.0/25", "10.77.0.128/25"})
        ASSERT_EQ(QProcess::execute("ip", {"-n", bed.value("HOST_NS"), "route", "add", "blackhole", half}),
                  0);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient cam(lanSettings());
    cam.RemoteIP("10.77.0.50");
    cam.RemotePort(camera::items::WebPort);
    EXPECT_EQ(cam.AddressInUse(), -1);
    cam.RemoteIP("10.77.0.77");
    EXPECT_EQ(cam.AddressInUse(), 0) << "nobody answers for it on the link";
}

TEST(LanWrites, WirelessWritesArriveInOrderAndTheAddressMovesAtOnce) {
    LanBed bed({Segment0, Segment1});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient cam(lanSettings());
    selectAndLogIn(cam, "00:05:5D:00:01:02");
    if (HasFatalFailure())
        return;

    std::vector<std::string> expected = {"CheckLogin admin"};
    for (int32_t item : camera::items::WirelessWriteOrder) {
        const QString value = item == camera::items::SetIPAddress    ? QStringLiteral("192.168.1.77")
                              : item == camera::items::SetSubnetMask ? QStringLiteral("255.255.255.0")
                              : item == camera::items::SetRestart    ? QString()
                                                                     : QStringLiteral("1");
        cam.SetItem(item, value, static_cast<int32_t>(value.size()));
        // The camera takes its new address at once; later writes reach it there.
        if (item == camera::items::SetIPAddress)
            cam.RemoteIP(value);
        expected.push_back("SetItem " + std::to_string(item) + " " + value.toStdString());
    }
    EXPECT_EQ(journaledOps(bed.value("JOURNAL_1"), "00:05:5D:00:01:02", expected.size()), expected);
    // The camera answered on lan1, so none of this went out on the other segment.
    EXPECT_EQ(journaledOps(bed.value("JOURNAL_0"), "00:05:5D:00:01:02", 0), std::vector<std::string>{});
    EXPECT_EQ(findIp(cam, "00:05:5D:00:01:02"), "192.168.1.77");
}

TEST(LanRepair, SetNetworkByMacMovesOneOfTwoClashingCamerasAndLeavesTheOther) {
    const json clashing = json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:02:01", "ip": "192.168.0.20"},
        {"mac": "00:05:5D:00:02:02", "ip": "192.168.0.20"}]})");
    LanBed bed(std::vector<json>{clashing});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient cam(lanSettings());
    selectAndLogIn(cam, "00:05:5D:00:02:01");
    if (HasFatalFailure())
        return;
    cam.SetNetwork("10.77.0.61", "255.255.255.0", "10.77.0.1");
    cam.Restart(1, 0);

    EXPECT_EQ(findIp(cam, "00:05:5D:00:02:01"), "10.77.0.61");
    EXPECT_EQ(findIp(cam, "00:05:5D:00:02:02"), "192.168.0.20");
    EXPECT_TRUE(journaledOps(bed.value("JOURNAL_0"), "00:05:5D:00:02:02", 0).empty());
    // Now in the workstation's subnet, the camera is a real host there: its web page answers.
    QTcpSocket web;
    web.connectToHost(QHostAddress("10.77.0.61"), 80);
    ASSERT_TRUE(web.waitForConnected(3000)) << web.errorString().toStdString();
    web.write("GET / HTTP/1.0\r\n\r\n");
    QByteArray page;
    while (web.waitForReadyRead(3000))
        page += web.readAll();
    EXPECT_TRUE(page.contains("00:05:5D:00:02:01")) << page.toStdString();
}

TEST(LanSecrecy, NoPasswordOrKeyCrossesTheSegmentsInAnyEncoding) {
    const QString oldPassword = "Old-Secret-91", newPassword = "New-Secret-42";
    const QString storedKey = "ABCDEF0123", writtenKey = "wpa-Passphrase-77";
    const json segment = json::parse(R"({"cameras": [{"mac": "00:05:5D:00:03:01", "ip": "192.168.0.20",
        "wireless": 1, "items": {"74": "ABCDEF0123"}, "admin": {"id": "admin", "password": "Old-Secret-91"}}]})");
    LanBed bed(std::vector<json>{segment});
    REQUIRE_BED(bed);
    lantest::FrameCapture capture(bed.value("SWITCH_NS"));
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient cam(lanSettings());
    selectAndLogIn(cam, "00:05:5D:00:03:01", oldPassword);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(cam.GetItem(camera::items::GetWlanKey1), storedKey);
    cam.ChangeAccount("admin", newPassword);
    cam.SetItem(camera::items::SetWlanPreSharedKey, writtenKey, static_cast<int32_t>(writtenKey.size()));
    cam.SetItem(camera::items::SetRestart, "", 0);
    cam.Search(); // the account change gave the camera new login info
    cam.DeviceIndex(0);
    cam.UseLoginInfo(0, cam.LoginInfo(cam.DeviceLoginParam()));
    ASSERT_EQ(cam.CheckLogin("admin", newPassword), -1);

    const auto frames = capture.frames();
    const auto carries = [&](const QByteArray& text) {
        return std::any_of(frames.begin(), frames.end(),
                           [&](const QByteArray& f) { return f.contains(text); });
    };
    ASSERT_TRUE(carries("admin")) << "the capture sees what does travel in the clear: the login id";
    for (const QString& secret : {oldPassword, newPassword, storedKey, writtenKey})
        for (const QByteArray& form : simtest::secretEncodings(secret))
            EXPECT_FALSE(carries(form)) << "found " << form.toStdString();
}

namespace {

// Login exchanges with a wrong key, sent by limited broadcast out of the workstation's interface from
// a given source address (one the workstation holds), all on one UDP port; replies are broadcasts to
// that port, read on a socket bound to it on every address.
class ExchangeSender {
public:
    ExchangeSender(const QString& interfaceName, uint16_t port, const protocol::wire::Mac& camera)
        : interface_(interfaceName.toStdString()), port_(port), camera_(camera) {
        receiver_ = openSocket(INADDR_ANY);
    }
    ~ExchangeSender() {
        ::close(receiver_);
        for (const auto& [address, fd] : senders_)
            ::close(fd);
    }
    // One exchange from `source`; true when the camera answered it with its share (a guess it took).
    bool guessFrom(uint32_t source, uint32_t requestId) {
        int& fd = senders_[source];
        if (fd == 0)
            fd = openSocket(source);
        const auto sid = protocol::auth::randomBytes<16>();
        const protocol::auth::Key wrong = protocol::auth::randomBytes<32>();
        const std::string id = "admin";
        protocol::cpace::CpaceParty party(
            protocol::cpace::Role::Initiator, wrong, sid,
            protocol::cpace::channelIdentifier(
                std::span(reinterpret_cast<const uint8_t*>(id.data()), id.size()), camera_));
        protocol::wire::Message m;
        m.header.op = protocol::wire::Op::LoginExchange;
        m.header.requestId = requestId;
        m.header.mac = camera_;
        m.setText(protocol::wire::Field::LoginId, id);
        m.set(protocol::wire::Field::Sid, protocol::wire::Bytes(sid.begin(), sid.end()));
        m.set(protocol::wire::Field::Share,
              protocol::wire::Bytes(party.share().begin(), party.share().end()));
        protocol::wire::padRequest(m);
        const auto datagram = *protocol::wire::encode(m);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(camera::items::ConfigPort);
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        for (int attempt = 0; attempt < 3; ++attempt) {
            ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
            if (const auto reply = answerTo(requestId, 500))
                return !reply->header.isError();
        }
        ADD_FAILURE() << "no answer at all to exchange " << requestId;
        return false;
    }

private:
    int openSocket(uint32_t address) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interface_.c_str(),
                     static_cast<socklen_t>(interface_.size()));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(address);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
        return fd;
    }
    std::optional<protocol::wire::Message> answerTo(uint32_t requestId, int ms) {
        QElapsedTimer clock;
        clock.start();
        std::vector<uint8_t> buffer(2048);
        while (clock.elapsed() < ms) {
            pollfd p{receiver_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(ms - clock.elapsed())) <= 0)
                continue;
            const ssize_t n = ::recv(receiver_, buffer.data(), buffer.size(), 0);
            const auto m = n > 0
                               ? protocol::wire::decode(std::span(buffer.data(), static_cast<std::size_t>(n)))
                               : std::nullopt;
            if (m && m->header.isReply() && m->header.requestId == requestId)
                return m;
        }
        return std::nullopt;
    }

    std::string interface_;
    uint16_t port_;
    protocol::wire::Mac camera_;
    int receiver_ = -1;
    std::map<uint32_t, int> senders_;
};

} // namespace

// On a real segment the camera answers a broadcast by broadcast, so a stranger needs no address of its
// own: it can forge any. Forged sources must get no more guesses answered than one source does.
TEST(LanLogin, ForgedSourceAddressesGetNoMoreGuessesThanOneSource) {
    // Each source may guess as often as the account may, so that the source's own limit is not
    // what holds one source back.
    const json segment = json::parse(R"({"cameras": [{"mac": "00:05:5D:00:04:01", "ip": "192.168.0.20",
        "lockout_after": 10, "logins_per_second": 1000}, {"mac": "00:05:5D:00:04:02", "ip": "192.168.0.21",
        "lockout_after": 10, "logins_per_second": 1000}]})");
    LanBed bed(std::vector<json>{segment});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    const QString interfaceName = bed.value("INTERFACE_0");
    constexpr int Sources = 30;
    for (int host = 100; host < 100 + Sources; ++host)
        ASSERT_EQ(QProcess::execute(
                      "ip", {"addr", "add", QStringLiteral("10.77.0.%1/32").arg(host), "dev", interfaceName}),
                  0);
    int forged = 0, single = 0;
    ExchangeSender rotating(interfaceName, 47000, {0x00, 0x05, 0x5D, 0x00, 0x04, 0x01});
    for (int i = 0; i < Sources; ++i)
        forged += rotating.guessFrom(*camera::parseIPv4(QStringLiteral("10.77.0.%1").arg(100 + i)),
                                     static_cast<uint32_t>(i + 1));
    // As many guesses from the workstation's one address, at the second camera.
    ExchangeSender steady(interfaceName, 47001, {0x00, 0x05, 0x5D, 0x00, 0x04, 0x02});
    for (int i = 0; i < Sources; ++i)
        single += steady.guessFrom(*camera::parseIPv4("10.77.0.1"), static_cast<uint32_t>(i + 1));
    EXPECT_LE(forged, single);
    EXPECT_EQ(forged, 10) << "the account's budget: 10 guesses in any 10 minutes, whatever the source";
}

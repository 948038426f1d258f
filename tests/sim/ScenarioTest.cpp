// Scenario loading is strict: every mistake is refused at load naming its field, every scenario of the
// repository still loads, and a camera whose texts just fit is answered in full.
#include "Scenario.h"
#include "../camera/SimFixture.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string_view>

using namespace lumen;
using namespace lumen::camera;
using nlohmann::json;

namespace {

// The room a datagram leaves for one text, from the wire format (docs/protocol.md): the header, then
// per field 4 bytes of type and length and the value. A discovery reply carries ten fields: Wireless (1
// byte), Mac (6), LoginParam (2), LoginInfo (10) and six texts: Ip, Mask, Gateway, Model, Caption, Flags.
// With the camera below ("192.168.0.20", mask, gateway, model and flags by default) the caption may take
// what the other five texts leave.
constexpr std::size_t DiscoveryFixed = wire::HeaderSize + 10 * 4 + 1 + 6 + 2 + 10;
constexpr std::size_t OtherTexts = std::string_view("192.168.0.20").size() +
                                   std::string_view("255.255.255.0").size() +
                                   std::string_view("192.168.0.1").size() +
                                   std::string_view("KRV-612").size() + std::string_view("0000011101").size();
constexpr std::size_t CaptionRoom = wire::MaxDatagram - DiscoveryFixed - OtherTexts;
// A GetItem reply carries Wireless and the Value.
constexpr std::size_t ValueRoom = wire::MaxDatagram - wire::HeaderSize - (4 + 1) - 4;

// One camera with the given fields added (or replaced).
json oneCamera(const json& fields) {
    json camera = {{"mac", "00:05:5D:01:02:03"}, {"ip", "192.168.0.20"}};
    camera.update(fields);
    return {{"cameras", json::array({camera})}};
}

// Three plain cameras, the third with these fields: the message must name the right one.
json thirdCamera(const json& fields) {
    json third = {{"mac", "00:05:5D:01:02:0C"}, {"ip", "192.168.0.22"}};
    third.update(fields);
    return {{"cameras",
             {{{"mac", "00:05:5D:01:02:0A"}, {"ip", "192.168.0.20"}},
              {{"mac", "00:05:5D:01:02:0B"}, {"ip", "192.168.0.21"}},
              third}}};
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// What loading says, or "" when it loads.
std::string loadError(const json& scenario) {
    try {
        sim::parseScenario(scenario);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return {};
}

struct BadScenario {
    const char* why;
    json scenario;
    std::string field; // the path the message must name
};

} // namespace

TEST(Scenario, EachMistakeIsRefusedNamingItsField) {
    const BadScenario rows[] = {
        // Texts too long for the replies that carry them: camsim crashed on the first Discover. The
        // field named is the text taking most room; a caption not given repeats the model.
        {"caption far too long", oneCamera({{"caption", std::string(2000, 'c')}}), "cameras[0].caption"},
        {"caption one byte too long", oneCamera({{"caption", std::string(CaptionRoom + 1, 'c')}}),
         "cameras[0].caption"},
        {"long model, caption defaults to it", oneCamera({{"model", std::string(1100, 'm')}}),
         "cameras[0].model"},
        {"model fits alone but not twice", oneCamera({{"model", std::string(600, 'm')}}), "cameras[0].model"},
        {"of two long texts the longer",
         oneCamera({{"model", std::string(500, 'm')}, {"caption", std::string(700, 'c')}}),
         "cameras[0].caption"},
        {"flags", oneCamera({{"flags", std::string(1200, '0')}}), "cameras[0].flags"},
        {"UTF-8 bytes count, not characters", oneCamera({{"caption", repeated("é", CaptionRoom / 2 + 1)}}),
         "cameras[0].caption"},
        {"item value too long to read", thirdCamera({{"items", {{"67", std::string(2000, 'v')}}}}),
         "cameras[2].items.67"},
        {"item value one byte too long", thirdCamera({{"items", {{"67", std::string(ValueRoom + 1, 'v')}}}}),
         "cameras[2].items.67"},

        // Masks must be netmasks.
        {"mask with a hole", oneCamera({{"mask", "255.0.255.0"}}), "cameras[0].mask"},
        {"mask with a stray host bit", oneCamera({{"mask", "255.255.255.1"}}), "cameras[0].mask"},
        {"mask backwards", oneCamera({{"mask", "0.255.255.255"}}), "cameras[0].mask"},
        {"mask not an address", oneCamera({{"mask", "office"}}), "cameras[0].mask"},
        {"mask empty", oneCamera({{"mask", ""}}), "cameras[0].mask"},
        {"mask not a string", oneCamera({{"mask", 24}}), "cameras[0].mask"},
        // Gateways must be addresses.
        {"gateway not an address", oneCamera({{"gateway", "router"}}), "cameras[0].gateway"},
        {"gateway short", oneCamera({{"gateway", "192.168.0"}}), "cameras[0].gateway"},
        {"gateway empty", oneCamera({{"gateway", ""}}), "cameras[0].gateway"},
        // MACs and addresses no device can have: "none" and broadcast.
        {"zero MAC", oneCamera({{"mac", "00:00:00:00:00:00"}}), "cameras[0].mac"},
        {"broadcast MAC", oneCamera({{"mac", "FF:FF:FF:FF:FF:FF"}}), "cameras[0].mac"},
        {"broadcast MAC, lower case", thirdCamera({{"mac", "ff:ff:ff:ff:ff:ff"}}), "cameras[2].mac"},
        {"camera at 0.0.0.0", oneCamera({{"ip", "0.0.0.0"}}), "cameras[0].ip"},
        {"camera at the broadcast", oneCamera({{"ip", "255.255.255.255"}}), "cameras[0].ip"},
        {"host at 0.0.0.0", json{{"hosts", {{{"ip", "0.0.0.0"}}}}}, "hosts[0].ip"},
        {"host at the broadcast", json{{"hosts", {{{"ip", "192.168.0.9"}}, {{"ip", "255.255.255.255"}}}}},
         "hosts[1].ip"},

        // Unknown keys, at every level: a misspelt key must not leave a default silently in force.
        {"top level", json{{"camera", json::array()}}, "camera"},
        {"camera", oneCamera({{"reply_delay", 100}}), "cameras[0].reply_delay"},
        {"camera, third", thirdCamera({{"Caption", "x"}}), "cameras[2].Caption"},
        {"admin", oneCamera({{"admin", {{"id", "admin"}, {"pasword", "x"}}}}), "cameras[0].admin.pasword"},
        {"host", json{{"hosts", {{{"ip", "192.168.0.9"}, {"mac", "00:05:5D:01:02:03"}}}}}, "hosts[0].mac"},

        // Settings that do not take: only items a write changes at the restart.
        {"not_taken not a list", oneCamera({{"not_taken", 35}}), "cameras[0].not_taken"},
        {"not_taken names the address", oneCamera({{"not_taken", {35, 24}}}), "cameras[0].not_taken"},
        {"not_taken names an item as text", thirdCamera({{"not_taken", {"35"}}}), "cameras[2].not_taken"},
    };
    for (const BadScenario& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string error = loadError(row.scenario);
        ASSERT_FALSE(error.empty()) << "accepted";
        EXPECT_EQ(error.rfind("scenario: " + row.field + ": ", 0), 0u) << error;
    }
}

TEST(Scenario, WhatTheFormatAllowsStillLoads) {
    const std::pair<const char*, json> rows[] = {
        // docs/testing.md §1's example, every key in it, plus our lockout_ms and not_taken.
        {"the documented example", json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03",
            "ip": "192.168.0.20", "mask": "255.255.255.0", "gateway": "192.168.0.1",
            "model": "KRV-612", "caption": "KRV-612", "flags": "0000011101", "login_param": 1, "wireless": 0,
            "admin": {"id": "admin", "password": "admin"}, "items": {"30": "1", "35": "", "67": "office"},
            "answers": true, "present": true, "reboot_ms": 0, "reply_delay_ms": 0, "lockout_after": 5,
            "lockout_ms": 1000, "not_taken": [30, 35, 65, 78]}], "hosts": [{"ip": "192.168.0.99"}]})")},
        {"empty scenario", json::object()},
        // Every contiguous mask is a netmask, the extremes included; a camera may have no gateway.
        {"mask /0", oneCamera({{"mask", "0.0.0.0"}})},
        {"mask /32", oneCamera({{"mask", "255.255.255.255"}})},
        {"mask /31", oneCamera({{"mask", "255.255.255.254"}})},
        {"mask /17", oneCamera({{"mask", "255.255.128.0"}})},
        {"no gateway", oneCamera({{"gateway", "0.0.0.0"}})},
        {"multicast-looking MAC", oneCamera({{"mac", "01:00:5E:00:00:01"}})},
    };
    for (const auto& [why, scenario] : rows)
        EXPECT_EQ(loadError(scenario), "") << why;
}

// Guards the data files: a rule that refuses one of them is either wrong or found a broken file.
TEST(Scenario, EveryScenarioOfTheRepositoryLoads) {
    int loaded = 0;
    auto check = [&](const json& scenario, const QString& what) {
        EXPECT_EQ(loadError(scenario), "") << what.toStdString();
        ++loaded;
    };
    auto files = [](const char* folder) {
        QDir dir(QStringLiteral(SOURCE_DIR "/") + folder);
        return dir.entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    };
    auto read = [](const QFileInfo& file) {
        QFile in(file.filePath());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.filePath().toStdString();
        return json::parse(in.readAll().toStdString());
    };
    const auto simulatorFiles = files("sim/scenarios");
    for (const QFileInfo& file : simulatorFiles)
        check(read(file), file.fileName());
    const auto wizardFiles = files("tests/scenarios");
    for (const QFileInfo& file : wizardFiles) {
        const json content = read(file);
        for (const json& scenario : content.is_array() ? content : json::array({content}))
            check(scenario.at("segment"),
                  file.fileName() + ": " + QString::fromStdString(scenario.value("name", std::string())));
    }
    EXPECT_FALSE(simulatorFiles.isEmpty()) << "the folders were not found";
    EXPECT_FALSE(wizardFiles.isEmpty()) << "the folders were not found";
    EXPECT_GE(loaded, simulatorFiles.size() + wizardFiles.size());
}

TEST(Scenario, TextsAtTheSizeLimitLoadAndAreAnsweredInFull) {
    const QString caption(static_cast<qsizetype>(CaptionRoom), 'c');
    const QString value(static_cast<qsizetype>(ValueRoom), 'v');
    simtest::SimSegment seg(
        oneCamera({{"caption", caption.toStdString()}, {"items", {{"67", value.toStdString()}}}}));
    auto cam = seg.client();
    cam->Search();
    ASSERT_EQ(cam->DeviceCount(), 1);
    cam->DeviceIndex(0);
    EXPECT_EQ(cam->DeviceCaption(), caption);
    EXPECT_EQ(cam->DeviceModel(), "KRV-612");

    cam->RemoteMAC("0.5.93.1.2.3");
    cam->RemoteIP("192.168.0.20");
    EXPECT_EQ(cam->GetItem(67), value);
    EXPECT_EQ(cam->Connected(), -1);
}

// A client can make a camera's texts too long as well (each write fits in its own request; together
// they do not fit in a discovery reply): the camera drops out of a search, nothing crashes.
TEST(SimCamera, TextsAClientMadeTooLongLeaveTheCameraOutOfASearch) {
    simtest::SimSegment seg(thirdCamera(json::object()));
    auto cam = seg.clientFor("0.5.93.1.2.12", "192.168.0.22");
    cam->LoginID("admin");
    cam->LoginPassword("admin");
    cam->SetItem(26, QString(800, '2'), 800);
    cam->SetItem(27, QString(800, '1'), 800);
    cam->Restart(1, 0);
    ASSERT_EQ(seg.sim.camera("00:05:5D:01:02:0C")->mask.size(), 800);

    auto search = seg.client();
    search->Search();
    ASSERT_EQ(search->DeviceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        search->DeviceIndex(i);
        EXPECT_NE(search->DeviceMAC(), "0.5.93.1.2.12");
    }
    EXPECT_EQ(cam->GetItem(30), "0") << "the camera still answers reads";
}

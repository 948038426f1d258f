// One assignment for the window and the command line: the plan before any camera is touched, and the
// one rule for asking candidates through routers.
#include "tasks/AssignRun.h"
#include "../camera/SimFixture.h"
#include "camera/Addresses.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace lumen;
using nlohmann::json;

namespace {

uint32_t ip(const char* text) {
    return *camera::parseIPv4(text);
}

std::vector<QString> dotted(const std::vector<uint32_t>& addresses) {
    std::vector<QString> out;
    for (uint32_t a : addresses)
        out.push_back(camera::dottedIPv4(a));
    return out;
}

tasks::AssignRequest requestFor(std::vector<tasks::BatchCamera> cameras, const char* first) {
    tasks::AssignRequest request;
    request.cameras = std::move(cameras);
    request.first = ip(first);
    request.mask = ip("255.255.255.0");
    request.settings.mask = "255.255.255.0";
    request.settings.loginId = "admin";
    request.settings.password = "admin";
    request.settings.returnLimit = std::chrono::milliseconds(2500);
    return request;
}

camera::CameraAccessFactory factoryFor(const simtest::SimSegment& segment) {
    return camera::clientFactory(simtest::quickSettings(segment.sim.port()));
}

// Past what the listed cameras hold, the gateway and an address a host answers at; planned before
// the first write, then every camera written and verified at its planned address.
TEST(AssignRun, PlansEveryAddressBeforeAnyCameraIsTouched) {
    simtest::SimSegment segment(json::parse(R"({
      "cameras": [{"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20"},
                  {"mac": "00:05:5D:00:00:02", "ip": "192.168.0.20"},
                  {"mac": "00:05:5D:00:00:03", "ip": "192.168.0.32"}],
      "hosts": [{"ip": "192.168.0.31"}]})"));
    auto request = requestFor(
        {{"0.5.93.0.0.1", "192.168.0.20", "KRV-612", ""}, {"0.5.93.0.0.2", "192.168.0.20", "KRV-612", ""}},
        "192.168.0.30");
    request.held = {"192.168.0.20", "192.168.0.20", "192.168.0.32"};
    request.settings.gateway = "192.168.0.33";
    tasks::BatchControl control;
    tasks::AssignReport report;
    std::size_t writesWhenPlanned = 99;
    report.planned = [&](const tasks::AddressPlan& plan) {
        EXPECT_EQ(dotted(plan.inUse), std::vector<QString>{"192.168.0.31"});
        writesWhenPlanned = segment.ops("00:05:5D:00:00:01").size() + segment.ops("00:05:5D:00:00:02").size();
    };
    const tasks::AssignOutcome outcome = tasks::runAssignment(factoryFor(segment), request, control, report);
    EXPECT_EQ(writesWhenPlanned, 0u);
    EXPECT_EQ(dotted(outcome.plan.addresses), (std::vector<QString>{"192.168.0.30", "192.168.0.34"}));
    ASSERT_EQ(outcome.results.size(), 2u);
    EXPECT_TRUE(outcome.results[0].ok() && outcome.results[1].ok());
    EXPECT_EQ(segment.sim.camera("00:05:5D:00:00:02")->ip, "192.168.0.34");

    // Too few addresses left: said so, and nothing sent to any camera.
    const auto before = segment.ops("00:05:5D:00:00:01").size();
    const tasks::AssignOutcome ranOut =
        tasks::runAssignment(factoryFor(segment), requestFor(request.cameras, "192.168.0.254"), control);
    EXPECT_TRUE(ranOut.plan.ranOut);
    EXPECT_TRUE(ranOut.results.empty());
    EXPECT_EQ(segment.ops("00:05:5D:00:00:01").size(), before);
}

// A device behind a router hears no segment probe. A run with a camera found by range asks the
// candidates by unicast too; a run of segment cameras does not.
TEST(AssignRun, CandidatesAreAskedThroughRoutersWhenACameraOfTheRunWasFoundByRange) {
    simtest::SimSegment segment(json::parse(R"({
      "cameras": [{"mac": "00:05:5D:00:02:01", "ip": "10.20.1.30", "behind_router": true},
                  {"mac": "00:05:5D:00:02:02", "ip": "10.20.1.50", "behind_router": true},
                  {"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20"}]})"));
    struct Row {
        tasks::BatchCamera camera;
        std::vector<QString> planned;
    };
    const Row rows[] = {
        {{"0.5.93.0.2.1", "10.20.1.30", "KRV-612", "", true}, {"10.20.1.51"}},
        {{"0.5.93.0.0.1", "192.168.0.20", "KRV-612", "", false}, {"10.20.1.50"}},
    };
    for (const Row& row : rows) {
        tasks::BatchControl control;
        control.cancel = true; // the plan only: no camera is started
        const auto outcome =
            tasks::runAssignment(factoryFor(segment), requestFor({row.camera}, "10.20.1.50"), control);
        EXPECT_EQ(dotted(outcome.plan.addresses), row.planned) << row.camera.ip.toStdString();
    }
}

} // namespace

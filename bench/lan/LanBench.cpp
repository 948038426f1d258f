// Discovery over a virtual LAN (the test bed of tests/lan: a workstation namespace, a bridge, the
// cameras served by camsim on a real interface, replies by limited broadcast) next to the same search
// over the loopback segment: found, lost, time until Search returns, datagrams sent per search.
// Needs root, as the test bed does.
#include "LanBed.h"
#include "Simulator.h"
#include "camera/CameraClient.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace lumen;

namespace {

// Cameras spread over foreign subnets, each answering after a random 0-250 ms.
nlohmann::json segment(int cameras) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < cameras; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:%02X:%02X", unsigned(i >> 8) & 0xFFu,
                      unsigned(i) & 0xFFu);
        list.push_back({{"mac", mac},
                        {"ip", "172.16." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)},
                        {"mask", "255.255.255.0"},
                        {"gateway", "172.16.0.254"},
                        {"reply_delay_ms", {0, 250}}});
    }
    return {{"cameras", list}};
}

void searchAndCount(benchmark::State& state, camera::CameraClient& client, int cameras) {
    double found = 0, total = 0, sent = 0;
    for (auto _ : state) {
        client.Search();
        const auto& s = client.lastSearch();
        found += s.found;
        total += double(s.totalMs);
        sent += double(s.datagramsSent);
    }
    const double n = double(state.iterations());
    state.counters["found"] = found / n;
    state.counters["lost"] = cameras - found / n;
    state.counters["ms_total"] = total / n;
    state.counters["datagrams_sent"] = sent / n;
}

void SearchVirtualLan(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    lantest::LanBed bed(std::vector<nlohmann::json>{segment(cameras)});
    if (!bed.ready()) {
        state.SkipWithError(bed.why().toStdString().c_str());
        return;
    }
    lantest::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient client(camera::ClientSettings::lan());
    searchAndCount(state, client, cameras);
}
BENCHMARK(SearchVirtualLan)
    ->Arg(10)
    ->Arg(100)
    ->Arg(250)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SearchLoopback(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    sim::Simulator sim(segment(cameras));
    sim.start();
    camera::CameraClient client(camera::ClientSettings::segment(sim.host(), sim.port()));
    searchAndCount(state, client, cameras);
}
BENCHMARK(SearchLoopback)
    ->Arg(10)
    ->Arg(100)
    ->Arg(250)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

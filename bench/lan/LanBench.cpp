// Discovery over a virtual LAN (the test bed of tests/lan: a workstation namespace, a bridge, the
// cameras served by camsim on a real interface, replies by limited broadcast) next to the same search
// over the loopback segment: found, lost, time until Search returns, datagrams sent per search. And
// the search of address ranges through a router: 1,000 cameras over four routed /24 subnets (250 in
// each, the other host addresses silent), at the default pace. And the search on a lossy segment: what
// share of 250 cameras a search finds when the wire drops frames. Needs root, as the test bed does.
#include "LossyBed.h"
#include "Simulator.h"
#include "camera/CameraClient.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <vector>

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
    testbed::LanBed bed(std::vector<nlohmann::json>{segment(cameras)});
    if (!bed.ready()) {
        state.SkipWithError(bed.why().toStdString().c_str());
        return;
    }
    try { // reported as the benchmark's error, so that the bed's destructor still removes it
        testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        camera::CameraClient client(camera::ClientSettings::lan());
        searchAndCount(state, client, cameras);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(SearchVirtualLan)
    ->Arg(10)
    ->Arg(100)
    ->Arg(250)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A search at the default settings over a segment of 250 cameras that loses range(0) % of the frames
// to and from the workstation (each probe and each reply on its own): the share found, on average and
// in the worst search, the searches that found every camera, and the median time a search took.
void LossySearch(benchmark::State& state) {
    constexpr int Cameras = 250;
    const int lossPercent = static_cast<int>(state.range(0));
    testbed::LanBed bed(std::vector<nlohmann::json>{segment(Cameras)});
    if (!lanbench::lossy(bed, lossPercent, state))
        return;
    try { // reported as the benchmark's error, so that the bed's destructor still removes it
        testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        std::vector<double> shares, times;
        for (auto _ : state) {
            camera::CameraClient client(camera::ClientSettings::lan()); // a fresh list each time
            client.Search();
            shares.push_back(double(client.lastSearch().found) / Cameras);
            times.push_back(double(client.lastSearch().totalMs));
        }
        if (shares.empty())
            return;
        double sum = 0;
        for (double share : shares)
            sum += share;
        state.counters["found_share"] = sum / double(shares.size());
        state.counters["found_share_worst"] = *std::min_element(shares.begin(), shares.end());
        state.counters["runs_all_found"] = double(std::count(shares.begin(), shares.end(), 1.0));
        state.counters["ms_median"] = lanbench::median(times);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(LossySearch)
    ->Apply(lanbench::lossShares)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 250 cameras at .2 to .251 of 10.(40+subnet).0.0/24 (the router is .1; .252 to .254 are silent),
// each answering after a random 0-250 ms as on a crowded segment. The router resolves about 1,016
// neighbours; the kernel's neighbour table is one for every namespace of the machine (its limit,
// net.ipv4.neigh.default.gc_thresh3, 1,024 by default, is set only in the initial namespace), so this
// is about the most one bed can hold without touching the machine's own settings.
nlohmann::json routedSubnet(int subnet) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 250; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:%02X:%02X:%02X", unsigned(0x40 + subnet),
                      unsigned(i >> 8) & 0xFFu, unsigned(i) & 0xFFu);
        const std::string prefix = "10." + std::to_string(40 + subnet) + ".0.";
        list.push_back({{"mac", mac},
                        {"ip", prefix + std::to_string(i + 2)},
                        {"gateway", prefix + "1"},
                        {"reply_delay_ms", {0, 250}}});
    }
    return {{"cameras", list}};
}

void SearchRoutedRanges(benchmark::State& state) {
    constexpr int Subnets = 4;
    std::vector<testbed::LanBed::RoutedSubnet> routed;
    QStringList texts;
    for (int s = 0; s < Subnets; ++s) {
        routed.push_back({QStringLiteral("10.%1.0.1/24").arg(40 + s), routedSubnet(s)});
        texts << QStringLiteral("10.%1.0.0/24").arg(40 + s);
    }
    QString error;
    const auto ranges = camera::parseAddressRanges(texts, &error);
    if (!ranges) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    testbed::LanBed bed(std::vector<nlohmann::json>{nlohmann::json{{"cameras", nlohmann::json::array()}}}, {},
                        routed);
    if (!bed.ready()) {
        state.SkipWithError(bed.why().toStdString().c_str());
        return;
    }
    // Whatever fails from here on is reported as the benchmark's error, so that the bed's destructor
    // still removes it.
    try {
        testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        double found = 0, total = 0, sent = 0, unanswered = 0, slowest = 0, lastFound = 0;
        for (auto _ : state) {
            camera::CameraClient client(camera::ClientSettings::lan()); // a fresh list each time
            client.SearchRanges(*ranges, {});
            const auto& s = client.lastRangeSearch();
            // A fresh client's search statistics hold only when this search's last new camera answered.
            lastFound += double(client.lastSearch().lastNewMs);
            found += s.found;
            total += double(s.totalMs);
            slowest = std::max(slowest, double(s.totalMs));
            sent += double(s.datagramsSent);
            unanswered += double(s.unanswered);
        }
        const double n = double(state.iterations());
        state.counters["found"] = found / n;
        state.counters["lost"] = Subnets * 250 - found / n;
        state.counters["ms_total"] = total / n;
        state.counters["ms_total_max"] = slowest;
        state.counters["ms_last_found"] = lastFound / n;
        state.counters["datagrams_sent"] = sent / n;
        state.counters["silent_addresses"] = unanswered / n;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(SearchRoutedRanges)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// Camera access over loopback against the simulator: how many cameras a search finds and how soon it
// returns after the last answer, the bytes a search moves per camera, the time of a login (the CPace
// exchange, and the key stretching on its own at the cost a camera should use), and the time per read
// and per sealed write of the wizard's sequences.
#include "LoginBudgets.h"
#include "SimCamera.h"
#include "Simulator.h"
#include "camera/AddressRanges.h"
#include "camera/CameraClient.h"
#include "camera/CameraItems.h"
#include "protocol/Auth.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace lumen;

namespace {

nlohmann::json segment(int cameras, int maxDelayMs) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < cameras; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:%02X:%02X", unsigned(i >> 8) & 0xFFu,
                      unsigned(i) & 0xFFu);
        list.push_back({{"mac", mac},
                        {"ip", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)},
                        {"wireless", 1},
                        {"reply_delay_ms", {0, maxDelayMs}}});
    }
    return {{"cameras", list}};
}

// Search with the program's default timing.
void Search(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    sim::Simulator sim(segment(cameras, 250));
    sim.start();
    camera::CameraClient client(camera::ClientSettings::segment(sim.host(), sim.port()));
    double found = 0, missing = 0, afterLast = 0, total = 0;
    for (auto _ : state) {
        client.Search();
        const auto& s = client.lastSearch();
        found += s.found;
        missing += cameras - s.found;
        afterLast += double(s.totalMs - s.lastNewMs);
        total += double(s.totalMs);
    }
    const double n = double(state.iterations());
    state.counters["found"] = found / n;
    state.counters["missing"] = missing / n;
    state.counters["ms_after_last_answer"] = afterLast / n;
    state.counters["ms_total"] = total / n;
}
BENCHMARK(Search)->Arg(10)->Arg(100)->Arg(250)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes on the wire per camera for one search: three padded probes out, one reply in per probe.
void DiscoveryBytes(benchmark::State& state) {
    sim::CameraConfig config;
    config.mac = {0x00, 0x05, 0x5D, 0x00, 0x00, 0x01};
    config.ip = "10.0.0.1";
    config.caption = "Lobby camera, second floor";
    config.items = sim::defaultItems();
    sim::SimCamera camera(config);
    protocol::wire::Message probe;
    protocol::wire::padRequest(probe);
    double out = 0, in = 0;
    for (auto _ : state) {
        out = double(protocol::wire::encode(probe)->size());
        in = double(camera.discoveryReply(1).size());
    }
    state.counters["request_bytes"] = out;
    state.counters["reply_bytes"] = in;
    state.counters["amplification"] = in / out;
}
BENCHMARK(DiscoveryBytes)->Iterations(1);

// A whole login: LoginStart, the key (cached after the first), the CPace exchange and the session's
// first request, at the simulator's cost.
void Login(benchmark::State& state) {
    sim::Simulator sim(segment(1, 0));
    sim.start();
    camera::CameraClient client(camera::ClientSettings::segment(sim.host(), sim.port()));
    client.RemoteIP("10.0.0.1");
    client.RemoteMAC("0.5.93.0.0.0");
    for (auto _ : state)
        if (client.CheckLogin("admin", "admin") != -1)
            state.SkipWithError("the login failed");
}
BENCHMARK(Login)->Unit(benchmark::kMillisecond)->UseRealTime();

// The key stretching alone at the cost a real camera should ask for (libsodium's interactive cost),
// paid once per camera and password.
void KeyStretchingInteractive(benchmark::State& state) {
    const protocol::auth::Salt salt{};
    for (auto _ : state)
        benchmark::DoNotOptimize(protocol::auth::deriveKey("a password", salt, {2, 64u * 1024 * 1024}));
}
BENCHMARK(KeyStretchingInteractive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same at the floor the program holds cameras to: an offline guess against a stolen stored key
// costs one of these.
void KeyStretchingFloor(benchmark::State& state) {
    const protocol::auth::Salt salt{};
    for (auto _ : state)
        benchmark::DoNotOptimize(protocol::auth::deriveKey("a password", salt, protocol::auth::FloorKdf));
}
BENCHMARK(KeyStretchingFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A first login as the user meets it: a fresh client derives the key, then the exchange; the camera's
// stored key at the floor (arg 19 MiB) or at the program's own cost for accounts it writes (64 MiB).
void FirstLogin(benchmark::State& state) {
    auto scenario = segment(1, 0);
    scenario["cameras"][0]["kdf_mem"] = state.range(0) * 1024 * 1024;
    sim::Simulator sim(scenario);
    sim.start();
    for (auto _ : state) {
        camera::CameraClient client(camera::ClientSettings::segment(sim.host(), sim.port()));
        client.RemoteIP("10.0.0.1");
        client.RemoteMAC("0.5.93.0.0.0");
        if (client.CheckLogin("admin", "admin") != -1)
            state.SkipWithError("the login failed");
    }
}
BENCHMARK(FirstLogin)->Arg(19)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The guessing budget on a simulated clock: an hour of a stranger rotating through 1,000 source
// addresses, one exchange every 100 ms, none proving the password. Counts the guesses answered.
void GuessesPerHourFromRotatingSources(benchmark::State& state) {
    double answered = 0;
    for (auto _ : state) {
        sim::LoginBudgets budgets({5, 60000, 20});
        auto now = sim::Clock::now();
        int count = 0;
        for (int attempt = 0; attempt < 36000; ++attempt, now += std::chrono::milliseconds(100)) {
            const sim::LoginBudgets::Payer payer{0x7F000000u + static_cast<uint32_t>(attempt % 1000), "admin",
                                                 true, std::nullopt};
            protocol::wire::Bytes sid(16, 0); // every exchange its own
            for (int byte = 0; byte < 4; ++byte)
                sid[byte] = static_cast<uint8_t>(attempt >> (8 * byte));
            if (budgets.refusal(payer, sid, now))
                continue;
            budgets.charge(payer, sid, now);
            ++count;
        }
        answered = count;
    }
    state.counters["answered_per_hour"] = answered;
}
BENCHMARK(GuessesPerHourFromRotatingSources)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pace of a search of address ranges at the default 2,000 probes a second and the default tries: a
// /20 (4,094 addresses) holding three cameras. addresses_per_s: the addresses asked over the time until
// the last was first asked (the pace the progress shows; the retries of silent addresses share the
// 2,000 a second); s_total: until the search returned, after the last retries' time-outs; s_estimated: the
// time left reported at the start; wake_ups and idle_wake_ups: the waits on the socket, and those that found
// nothing to do. Run it beside a CPU load too: the pace must hold when wake-ups come late.
void RangeSearchPace(benchmark::State& state) {
    sim::Simulator sim(segment(3, 0));
    sim.start();
    const auto settings = camera::ClientSettings::segment(sim.host(), sim.port());
    camera::CameraClient client(settings);
    QString error;
    const auto ranges = camera::parseAddressRanges({QStringLiteral("10.0.0.0/20")}, &error);
    double paces = 0, totals = 0, estimates = 0, sent = 0, answered = 0, wakeUps = 0, idle = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 allAskedMs = -1, estimatedMs = -1;
        client.SearchRanges(*ranges, [&](const camera::RangeProgress& p) {
            if (estimatedMs < 0)
                estimatedMs = p.leftMs;
            if (allAskedMs < 0 && p.probed == p.total)
                allAskedMs = clock.elapsed();
            return true;
        });
        const auto& stats = client.lastRangeSearch();
        paces += double(stats.addresses) * 1000.0 / double(std::max<qint64>(1, allAskedMs));
        totals += double(stats.totalMs) / 1000.0;
        estimates += double(estimatedMs) / 1000.0;
        sent += double(stats.datagramsSent);
        answered += double(stats.answered);
        wakeUps += double(stats.wakeUps);
        idle += double(stats.idleWakeUps);
    }
    const double n = double(state.iterations());
    state.counters["addresses_per_s"] = paces / n;
    state.counters["s_total"] = totals / n;
    state.counters["s_estimated"] = estimates / n;
    state.counters["datagrams"] = sent / n;
    state.counters["answered"] = answered / n;
    state.counters["wake_ups"] = wakeUps / n;
    state.counters["idle_wake_ups"] = idle / n;
}
BENCHMARK(RangeSearchPace)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

std::unique_ptr<camera::CameraClient> clientFor(const sim::Simulator& sim) {
    auto c = std::make_unique<camera::CameraClient>(camera::ClientSettings::segment(sim.host(), sim.port()));
    c->RemoteIP("10.0.0.1");
    c->RemoteMAC("0.5.93.0.0.0");
    c->ConfigPort(5100);
    return c;
}

// get-item 30, then the 18 reads of the wizard start.
void WizardStartReads(benchmark::State& state) {
    sim::Simulator sim(segment(1, 0));
    sim.start();
    auto client = clientFor(sim);
    for (auto _ : state) {
        benchmark::DoNotOptimize(client->GetItem(camera::items::GetIPAssignment));
        for (int32_t item : camera::items::WizardStartReads)
            benchmark::DoNotOptimize(client->GetItem(item));
    }
    state.counters["s_per_read"] =
        benchmark::Counter(double(1 + camera::items::WizardStartReads.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WizardStartReads)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The 21 writes of the wireless apply sequence, sealed in one session, with the address unchanged.
void WirelessApplyWrites(benchmark::State& state) {
    sim::Simulator sim(segment(1, 0));
    sim.start();
    auto client = clientFor(sim);
    client->LoginID("admin");
    client->LoginPassword("admin");
    for (auto _ : state) {
        for (int32_t item : camera::items::WirelessWriteOrder) {
            if (item == camera::items::SetRestart)
                client->SetItem(camera::items::SetDNS2, "0.0.0.0", 7); // a restart would silence the camera
            else if (item == camera::items::SetIPAddress)
                client->SetItem(item, "10.0.0.1", 8);
            else
                client->SetItem(item, "1", 1);
        }
    }
    state.counters["s_per_write"] =
        benchmark::Counter(21, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WirelessApplyWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Capacity of one server core: N bot clients on loopback log in, enter endless rooms (100 players each),
// steer, boost now and then, and are born again when they die; the server runs its lobby, room server and
// every room on one io thread pinned to one CPU, the bots on other threads. Each bot measures how long
// after its tick every BroadMove arrived (the tick's timeval against the same monotonic clock).
// Counters per N: the share of moves within 50 ms, the median, 99.9th percentile and largest delay, moves
// per second, the tick coverage (moves a bot got against one per 46 ms tick; a bot with no snake in view
// gets none), how late the server's tick timer woke at worst against its fixed rhythm (a server that falls
// behind runs its ticks late, which the delay from each tick alone would not show) and the busy share of
// the server's core. The capacity is the largest N whose largest delay plus the worst tick lateness
// stays within 50 ms. Arguments: N.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "load/LoadGenerator.h"
#include "room/RoomServer.h"

namespace {

using load::LoadStats;

constexpr int kLoadThreads = 4;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kMeasure = std::chrono::seconds(8);

// Runs fn on the server's io thread and waits for it.
void onServer(GameServer& server, const std::function<void(GameServer&)>& fn) {
    std::promise<void> done;
    asio::post(server.io(), [&] {
        fn(server);
        done.set_value();
    });
    done.get_future().wait();
}

double serverCpuSeconds(std::thread& t) {
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_ServerCapacity(benchmark::State& state) {
    const int clients = int(state.range(0));
    const std::string dir = (std::filesystem::temp_directory_path() / ("snake-capacity-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    ServerOptions options;
    options.lobbyPort = 0;
    options.roomPort = 0;
    options.bind = "127.0.0.1";
    options.dataDir = dir;
    options.logLevel = Log::kError;
    options.roomCapacity = 100;
    // Fewer fsyncs would flatter nothing here: logins happen before the measured window.
    GameServer server(options);
    std::string error;
    if (!server.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Log::setLevel(Log::kError);
    const std::vector<int> cpus = load::allowedCpus();
    std::thread io([&] { server.run(); });
    if (!cpus.empty()) load::pinThread(io, {cpus.back()});
    std::vector<int> loadCpus(cpus.begin(), cpus.empty() ? cpus.end() : cpus.end() - 1);

    for (auto _ : state) {
        double cpuBefore = 0, cpu = 0;
        RoomServer::TickLateness lateness;
        const load::LoadRun run = load::runLoad(
            clients, kLoadThreads, server.lobbyPort(), loadCpus, kWarmUp, kMeasure,
            [&] {
                onServer(server, [](GameServer& g) { g.roomServer().takeTickLateness(); });
                cpuBefore = serverCpuSeconds(io);
            },
            [&] {
                cpu = serverCpuSeconds(io) - cpuBefore;
                onServer(server, [&](GameServer& g) { lateness = g.roomServer().takeTickLateness(); });
            });
        const LoadStats& all = run.stats;
        const double wall = run.seconds;
        state.SetIterationTime(wall);

        state.counters["clients"] = clients - all.failedSetUps;
        state.counters["dropped"] = all.dropped;
        state.counters["moves_per_s"] = double(all.moves) / wall;
        const double ticksPerBot = wall * 1000.0 / double(load::kTickMs);
        state.counters["tick_coverage_pct"] =
            100.0 * double(all.moves) / (double(clients - all.failedSetUps - all.dropped) * ticksPerBot);
        state.counters["within_50ms_pct"] = all.withinDeadlinePct();
        state.counters["delay_p50_ms"] = all.percentile(0.5);
        state.counters["delay_p999_ms"] = all.percentile(0.999);
        state.counters["delay_max_ms"] = all.percentile(1.0);
        state.counters["server_core_busy_pct"] = 100.0 * cpu / wall;
        state.counters["tick_late_max_ms"] = double(lateness.maxLateUs) / 1000.0;
    }
    server.stop();
    io.join();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ServerCapacity)->Arg(250)->Arg(500)->Arg(1000)->Arg(1250)->Arg(1500)->Arg(1750)->Arg(2000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

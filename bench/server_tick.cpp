// Cost of one tick of a room's world on the server: every step that falls due (23 units every 92 ms, 46 ms
// boosted), the contacts and eating of each round through the segment grid and the food field, rockets,
// power-up timers, the robots' decisions on their 150 ms schedule, refills and the robot fill, and taking
// the tick's events. The room is full of robots (they play by their own rules, use power-ups, die and are
// replaced) on the standard 3200 x 3200 field with 2,000 food items. Measured after a minute of play.
// Target: a median of 1 ms or less at 100 snakes, and cost growing about linearly with the snakes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "sim/World.h"

namespace {

constexpr int kTickMs = 46;
constexpr int kWarmUpTicks = 1300;   // about a minute
constexpr int kMeasuredTicks = 1000;

void BM_ServerTick(benchmark::State& state) {
    sim::WorldConfig cfg;
    cfg.robotFill = static_cast<int>(state.range(0));
    cfg.maxSnakes = cfg.robotFill;
    cfg.foodTarget = static_cast<int>(state.range(1));
    cfg.gearCount = 4;
    cfg.seed = 1;
    int64_t now = 0;
    sim::World world(cfg, now);
    for (int i = 0; i < kWarmUpTicks; ++i) {
        now += kTickMs;
        world.tick(now);
        world.takeEvents();
    }

    std::vector<double> times;
    times.reserve(kMeasuredTicks);
    size_t steps = 0;
    for (auto _ : state) {
        now += kTickMs;
        auto start = std::chrono::steady_clock::now();
        world.tick(now);
        sim::TickEvents events = world.takeEvents();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
        steps += events.steps.size();
        benchmark::DoNotOptimize(events);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    state.counters["snakes"] = world.snakeCount();
    state.counters["food"] = world.foodCount();
    state.counters["steps_per_tick"] = times.empty() ? 0.0 : static_cast<double>(steps) / times.size();
}

BENCHMARK(BM_ServerTick)
    ->Args({100, 2000})
    ->Args({200, 2000})
    ->Args({400, 2000})
    ->Iterations(kMeasuredTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Cost of one frame of a single-player match, after a minute of play, so that snakes have grown and the
// field has been eaten and refilled. Each shape (snakes / food items) is held at its size for the whole run:
// robots are spawned and food is added (with the spare segments and items the match keeps) between frames,
// outside the measured time, whenever the match falls below it.
//
// Three views of the same frame:
// - the simulation alone (scheduler, main-thread jobs, autorelease pool) on the none backend;
// - the whole Director step on the none backend (input, simulation, everything but drawing);
// - the whole Director step on the offscreen backend at 1280 x 720, drawn by the software rasteriser, at its
//   default thread count (argument 0) and on one thread (argument 1).
// Targets: Director step 60 us (11 / 1,000), 250 us (50 / 5,000), 600 us (100 / 10,000) median; a drawn
// frame 1.5 ms at the default threads and 4 ms on one thread; no heap allocation in a steady frame. Every
// run reports `allocs_per_frame`, counted by this program's own operator new.
//
// The player's snake keeps a shield up and turns back from the walls, so that the match does not end
// during the measurement; robots play by their own rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <execinfo.h>

#include "AppDelegate.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ParticleFileCache.h"
#include "engine/render/RasterThreadPool.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "game/ControlBt.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"

// ---- Allocation counter ---------------------------------------------------------------------------------
// Every heap allocation of this program, on any thread, goes through these. (The compiler cannot see that
// the replaced new allocates with malloc, so it mistakes each free below for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> g_allocations{0};

// With SNAKE_BENCH_ALLOC_TRACE set, the call stacks of the measured frames' allocations are counted and the
// most frequent printed at the end (addresses for addr2line), to find what still allocates.
constexpr int kTraceDepth = 14;
constexpr int kTraceSlots = 2048;
struct TraceSlot {
    void* frames[kTraceDepth];
    int depth;
    uint64_t count;
};
std::atomic<bool> g_tracing{false};
std::atomic_flag g_traceLock = ATOMIC_FLAG_INIT;
TraceSlot g_traceSlots[kTraceSlots];
int g_traceSlotCount = 0;
thread_local bool t_inTrace = false;

void traceAllocation() {
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;
    void* frames[kTraceDepth + 2];
    int depth = backtrace(frames, kTraceDepth + 2) - 2;  // without this function and operator new
    while (g_traceLock.test_and_set(std::memory_order_acquire)) {
    }
    int slot = 0;
    for (; slot < g_traceSlotCount; ++slot)
        if (g_traceSlots[slot].depth == depth &&
            std::equal(frames + 2, frames + 2 + depth, g_traceSlots[slot].frames))
            break;
    if (slot == g_traceSlotCount && g_traceSlotCount < kTraceSlots) {
        std::copy(frames + 2, frames + 2 + depth, g_traceSlots[slot].frames);
        g_traceSlots[slot].depth = depth;
        g_traceSlots[slot].count = 0;
        ++g_traceSlotCount;
    }
    if (slot < kTraceSlots) ++g_traceSlots[slot].count;
    g_traceLock.clear(std::memory_order_release);
    t_inTrace = false;
}

void printAllocationTrace() {
    std::sort(g_traceSlots, g_traceSlots + g_traceSlotCount,
              [](const TraceSlot& a, const TraceSlot& b) { return a.count > b.count; });
    for (int i = 0; i < g_traceSlotCount; ++i) {
        std::fprintf(stderr, "== %llu allocations\n", static_cast<unsigned long long>(g_traceSlots[i].count));
        backtrace_symbols_fd(g_traceSlots[i].frames, g_traceSlots[i].depth, 2);
    }
    g_traceSlotCount = 0;
}
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Over-aligned types (nodes hold aligned transforms) come through the aligned forms.
void* operator new(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    std::size_t align = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr float kFrameDt = 1.f / 60.f;
constexpr int kWarmUpFrames = 60 * 60;  // one minute of play
constexpr int kMeasuredFrames = 3600;
constexpr int kDrawnFrames = 600;
constexpr int kPlayerId = 7;
constexpr float kTurnBackMargin = 400.f;
constexpr float kFieldCentre = 1600.f;
constexpr float kScreenWidth = 1280.f;
constexpr float kScreenHeight = 720.f;

enum class View { Simulation, DirectorStep, Drawn };

struct Match {
    engine::Director* director = nullptr;
    SingleMap* map = nullptr;
    ControlBt* control = nullptr;
    int snakes = 11;
    int food = 1000;
    std::string dataDir;
};

SinglePlayScene* findPlay(engine::Scene* scene) {
    for (engine::Node* child : scene->getChildren())
        if (auto* play = dynamic_cast<SinglePlayScene*>(child)) return play;
    return nullptr;
}

// The engine as the program has it before launch: the clock, the files, the view on `backend`.
bool openView(Match& match, const char* backend) {
    engine::setLogSink([](const engine::LogLine&) {});
    engine::Clock::setManual();
    match.dataDir = (std::filesystem::temp_directory_path() / "snake-bench-XXXXXX").string();
    if (!::mkdtemp(&match.dataDir[0])) match.dataDir.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(SNAKE_TEST_RESOURCES);
    if (!match.dataDir.empty()) files->setWritablePath(match.dataDir + "/");

    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setBackend(engine::createBackend(backend));
    director->setFrameSize(kScreenWidth, kScreenHeight);
    director->setDesignResolutionSize(kScreenWidth, kScreenHeight, engine::ResolutionPolicy::SHOW_ALL);
    if (!director->openView("bench")) return false;
    match.director = director;
    return true;
}

bool startMatch(Match& match, const char* backend) {
    if (!openView(match, backend)) return false;
    engine::Director* director = match.director;
    SnakeManager::getInstance()->setUserid(kPlayerId);
    SnakeManager::getInstance()->setNickname("bench");
    engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
    director->runWithScene(scene);
    director->step(0.f);
    SinglePlayScene* play = findPlay(scene);
    if (!play) return false;
    match.map = play->getMap();
    match.control = play->getControlBt();
    return match.map && match.control;
}

// Holds the shape: more robots than the map's own rule keeps, and the food its refill would not add.
void topUp(Match& match) {
    SingleMap* map = match.map;
    while (static_cast<int>(map->getSingleSnake().size()) < match.snakes) map->newSnake();
    // Those robots took kept segments; the snakes growing in the measured frames find as many as before.
    map->reserveSegments();
    // And what the frames of a match this size would otherwise grow (effects, flights, scheduler entries).
    map->reserveForSnakes(static_cast<size_t>(match.snakes));
    SingleFood* field = map->getSingleFood();
    while (static_cast<int>(field->getChildrenCount()) < match.food) {
        float x = static_cast<float>(lrand48() / 2147483648.0 * 3000 + 100);
        float y = static_cast<float>(lrand48() / 2147483648.0 * 3000 + 100);
        field->newFood(static_cast<int>(lrand48() % 12), engine::Vec2(x, y), 1);
    }
    // The items of a field held above the match's own size are made here too, not in a measured frame.
    field->reserveItems(static_cast<size_t>(match.food));
}

void keepPlayerAlive(Match& match) {
    SingleSnake* player = match.map->getPlayerSnake();
    if (!player || player->getBody().empty()) return;
    player->setShield(true);
    engine::Vec2 head = player->getBody()[0]->getPosition();
    if (head.x < kTurnBackMargin || head.x > 3200 - kTurnBackMargin || head.y < kTurnBackMargin ||
        head.y > 3200 - kTurnBackMargin)
        match.control->setdir(kFieldCentre - head.x, kFieldCentre - head.y);
}

void frame(Match& match, View view) {
    engine::Clock::advanceSeconds(kFrameDt);
    if (view == View::Simulation) {
        engine::Scheduler* scheduler = match.director->getScheduler();
        scheduler->update(kFrameDt);
        scheduler->runMainThreadJobs();
        engine::AutoreleasePool::getInstance().clear();
    } else {
        match.director->step(kFrameDt);
    }
}

void finish(Match& match) {
    if (match.director) match.director->reset();
    engine::FileUtils::getInstance()->reset();
    engine::setLogSink(nullptr);
    if (!match.dataDir.empty()) std::filesystem::remove_all(match.dataDir);
}

void runMatch(benchmark::State& state, View view, int snakes, int food) {
    Match match;
    match.snakes = snakes;
    match.food = food;
    if (!startMatch(match, view == View::Drawn ? "offscreen" : "none")) {
        finish(match);
        state.SkipWithError("the match did not start");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        topUp(match);
        keepPlayerAlive(match);
        frame(match, view);
    }

    std::vector<double> times;
    times.reserve(static_cast<size_t>(kMeasuredFrames));
    uint64_t allocations = 0;
    int64_t segments = 0;
    const bool trace = std::getenv("SNAKE_BENCH_ALLOC_TRACE") != nullptr;
    if (trace) {
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder before the first traced allocation
    }
    for (auto _ : state) {
        topUp(match);
        keepPlayerAlive(match);
        uint64_t before = g_allocations.load(std::memory_order_relaxed);
        auto start = std::chrono::steady_clock::now();
        g_tracing.store(trace, std::memory_order_relaxed);
        frame(match, view);
        g_tracing.store(false, std::memory_order_relaxed);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
    for (const engine::RefPtr<SingleSnake>& snake : match.map->getSingleSnake())
        segments += static_cast<int64_t>(snake->getBody().size());

    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    state.counters["allocs_per_frame"] = times.empty() ? 0.0 : static_cast<double>(allocations) / times.size();
    state.counters["snakes"] = static_cast<double>(match.map->getSingleSnake().size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["food"] = static_cast<double>(match.map->getSingleFood()->getChildrenCount());
    state.counters["player_alive"] = match.map->getPlayerSnake() ? 1 : 0;
    if (trace) printAllocationTrace();
    finish(match);
}

void BM_MatchFrameSimulation(benchmark::State& state) {
    runMatch(state, View::Simulation, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
void BM_MatchFrameDirectorStep(benchmark::State& state) {
    runMatch(state, View::DirectorStep, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// The standard match drawn headless; the argument is the raster thread count (0: the pool's default).
void BM_MatchFrameDrawn(benchmark::State& state) {
    engine::RasterThreadPool& pool = engine::RasterThreadPool::shared();
    struct Restore {
        engine::RasterThreadPool& pool;
        int threads;
        ~Restore() { pool.setThreadCount(threads); }
    } restore{pool, pool.threadCount()};
    if (state.range(0) > 0) pool.setThreadCount(static_cast<int>(state.range(0)));
    state.counters["threads"] = pool.threadCount();
    runMatch(state, View::Drawn, SingleMap::kPopulation, 1000);
}

// The first frame of a match against its ordinary frames. Each iteration is a launch and one match: the
// caches a fresh process starts without are emptied, the launch's preload runs (as the application runs it),
// a stand-in for the menu is on screen, then the match is created and put on screen as the menu does it,
// and its first frames are stepped. The iteration's time is the first frame's; creating the match (the
// map, the snakes, the food) is the loading step before it and is reported apart, as `create_us`. The
// argument is the backend: 0 none, 1 offscreen at 1280 x 720 (drawn at the raster pool's default threads).
// Glyphs, fonts and what the game keeps in its own singletons outlive an iteration; run this benchmark
// alone (--benchmark_filter=FirstFrame) so that the first iteration at least meets them cold, as
// `first_launch_create_us` and `first_launch_frame1_us` show.
constexpr int kFirstFrameMatches = 20;
constexpr int kOrdinaryFrames = 120;

void BM_MatchFirstFrame(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    Match match;
    engine::AudioEngine::setSilent(true);
    if (!openView(match, drawn ? "offscreen" : "none")) {
        finish(match);
        state.SkipWithError("the view did not open");
        return;
    }
    SnakeManager::getInstance()->setUserid(kPlayerId);
    SnakeManager::getInstance()->setNickname("bench");
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::time_point from) {
        return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
    };
    std::vector<double> preload, create, first, second, ordinary, slowest, leave;
    uint64_t firstAllocations = 0, ordinaryAllocations = 0;
    double firstLaunch = 0.0, firstCreate = 0.0;
    // With SNAKE_BENCH_ALLOC_TRACE set, the allocations of each match's first frame are traced (see runMatch).
    const bool trace = std::getenv("SNAKE_BENCH_ALLOC_TRACE") != nullptr;
    if (trace) {
        void* warm[1];
        backtrace(warm, 1);
    }
    for (auto _ : state) {
        engine::AudioEngine::end();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::ParticleFileCache::getInstance().clear();
        Clock::time_point start = Clock::now();
        AppDelegate::preloadAssets();
        preload.push_back(micros(start));
        engine::Scene* menu = engine::Scene::create();
        if (match.director->getRunningScene())
            match.director->replaceScene(menu);
        else
            match.director->runWithScene(menu);
        frame(match, View::DirectorStep);

        start = Clock::now();
        engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
        scene->setTag(PlayScene::kMatchSceneTag);
        match.director->replaceScene(scene);
        // The menu's button handler runs inside a menu frame, whose end releases what the creation let go.
        engine::AutoreleasePool::getInstance().clear();
        create.push_back(micros(start));
        if (create.size() == 1) firstCreate = create.back();
        SinglePlayScene* play = findPlay(scene);
        if (!play) {
            state.SkipWithError("the match did not start");
            break;
        }
        match.map = play->getMap();
        match.control = play->getControlBt();

        double slowestOrdinary = 0.0;
        for (int i = 0; i <= kOrdinaryFrames; ++i) {
            keepPlayerAlive(match);
            uint64_t before = g_allocations.load(std::memory_order_relaxed);
            start = Clock::now();
            g_tracing.store(trace && i == 0, std::memory_order_relaxed);
            frame(match, View::DirectorStep);
            g_tracing.store(false, std::memory_order_relaxed);
            double us = micros(start);
            uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
            if (i == 0) {
                state.SetIterationTime(us / 1e6);
                first.push_back(us);
                firstAllocations += allocations;
                if (first.size() == 1) firstLaunch = us;
            } else {
                if (i == 1) second.push_back(us);
                ordinary.push_back(us);
                slowestOrdinary = std::max(slowestOrdinary, us);
                ordinaryAllocations += allocations;
            }
        }
        slowest.push_back(slowestOrdinary);
        // The match leaves before the next launch, so that its teardown is in no measured frame; the frame
        // that takes it down (a replay's or the menu's first) is reported as `leave_us`.
        match.director->replaceScene(engine::Scene::create());
        start = Clock::now();
        frame(match, View::DirectorStep);
        leave.push_back(micros(start));
        match.map = nullptr;
        match.control = nullptr;
    }
    auto median = [](std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double matches = first.empty() ? 1.0 : static_cast<double>(first.size());
    state.counters["frame1_us"] = median(first);
    state.counters["first_launch_frame1_us"] = firstLaunch;
    state.counters["frame2_us"] = median(second);
    state.counters["ordinary_us"] = median(ordinary);
    // The slowest of a match's ordinary frames (the rank board's refresh each second, a rocket), median over
    // the matches.
    state.counters["ordinary_max_us"] = median(slowest);
    state.counters["frame1_allocs"] = static_cast<double>(firstAllocations) / matches;
    state.counters["ordinary_allocs_per_frame"] =
        ordinary.empty() ? 0.0 : static_cast<double>(ordinaryAllocations) / ordinary.size();
    state.counters["create_us"] = median(create);
    state.counters["first_launch_create_us"] = firstCreate;
    state.counters["preload_us"] = median(preload);
    state.counters["leave_us"] = median(leave);
    if (drawn) state.counters["threads"] = engine::RasterThreadPool::shared().threadCount();
    if (trace) printAllocationTrace();
    finish(match);
}

BENCHMARK(BM_MatchFrameSimulation)
    ->Args({11, 1000})
    ->Args({50, 5000})
    ->Args({100, 10000})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrameDirectorStep)
    ->Args({11, 1000})
    ->Args({50, 5000})
    ->Args({100, 10000})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrameDrawn)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kDrawnFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_MatchFirstFrame)
    ->ArgName("drawn")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kFirstFrameMatches)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

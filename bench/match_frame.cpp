// Cost of one simulation frame of a single-player match with nothing drawn (the none backend): the world's
// update, every snake's movement and crash tests, the food field's eating test, the robots' decisions on
// their 0.15 s schedule, bullets and actions. Measured after a minute of play, so that snakes have grown
// and the field has been eaten and refilled. The target for the standard match (11 snakes, about a thousand
// food items) is a median of 100 us or less per frame; the larger shape (50 snakes, 5,000 food) shows how
// the cost grows.
//
// Two views of the same frame: the scheduler's work alone (the simulation), and the whole Director step,
// which also walks the scene graph into the draw list that the none backend then ignores.
//
// The player's snake keeps a shield up and turns back from the walls, so that the match does not end
// during the measurement; robots play by their own rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "SinglePlayScene.h"
#include "engine/backend/Backend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "game/ControlBt.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"

namespace {

constexpr float kFrameDt = 1.f / 60.f;
constexpr int kWarmUpFrames = 60 * 60;  // one minute of play
constexpr int kMeasuredFrames = 3600;
constexpr int kPlayerId = 7;
constexpr float kTurnBackMargin = 400.f;
constexpr float kFieldCentre = 1600.f;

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

void startMatch(Match& match) {
    engine::setLogSink([](const engine::LogLine&) {});
    engine::Clock::setManual();
    match.dataDir = (std::filesystem::temp_directory_path() / "snake-bench-XXXXXX").string();
    if (!::mkdtemp(&match.dataDir[0])) match.dataDir.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(SNAKE_TEST_RESOURCES);
    if (!match.dataDir.empty()) files->setWritablePath(match.dataDir + "/");

    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setBackend(engine::createBackend("none"));
    director->setFrameSize(1280.f, 720.f);
    director->setDesignResolutionSize(1280.f, 720.f, engine::ResolutionPolicy::SHOW_ALL);
    director->openView("bench");
    match.director = director;

    SnakeManager::getInstance()->setUserid(kPlayerId);
    SnakeManager::getInstance()->setNickname("bench");
    engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
    director->runWithScene(scene);
    director->step(0.f);
    SinglePlayScene* play = findPlay(scene);
    match.map = play->getMap();
    match.control = play->getControlBt();
}

// Keeps the larger shapes at their size: more robots than the map's own rule keeps, more food than its
// refill adds.
void topUp(Match& match) {
    SingleMap* map = match.map;
    while (static_cast<int>(map->getSingleSnake().size()) < match.snakes) map->newSnake();
    SingleFood* field = map->getSingleFood();
    while (static_cast<int>(field->getChildrenCount()) < match.food) {
        float x = static_cast<float>(lrand48() / 2147483648.0 * 3000 + 100);
        float y = static_cast<float>(lrand48() / 2147483648.0 * 3000 + 100);
        field->newFood(static_cast<int>(lrand48() % 12), engine::Vec2(x, y), 1);
    }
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

void frame(Match& match, bool simulationOnly) {
    engine::Clock::advanceSeconds(kFrameDt);
    if (simulationOnly) {
        engine::Scheduler* scheduler = match.director->getScheduler();
        scheduler->update(kFrameDt);
        scheduler->runMainThreadJobs();
        engine::AutoreleasePool::getInstance().clear();
    } else {
        match.director->step(kFrameDt);
    }
}

void finish(Match& match) {
    match.director->reset();
    engine::FileUtils::getInstance()->reset();
    engine::setLogSink(nullptr);
    if (!match.dataDir.empty()) std::filesystem::remove_all(match.dataDir);
}

void runMatch(benchmark::State& state, bool simulationOnly) {
    Match match;
    match.snakes = static_cast<int>(state.range(0));
    match.food = static_cast<int>(state.range(1));
    startMatch(match);
    bool extended = match.snakes > SingleMap::kPopulation;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        if (extended) topUp(match);
        keepPlayerAlive(match);
        frame(match, simulationOnly);
    }

    std::vector<double> times;
    times.reserve(kMeasuredFrames);
    int64_t segments = 0;
    for (auto _ : state) {
        if (extended) topUp(match);
        keepPlayerAlive(match);
        auto start = std::chrono::steady_clock::now();
        frame(match, simulationOnly);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
    for (const engine::RefPtr<SingleSnake>& snake : match.map->getSingleSnake())
        segments += static_cast<int64_t>(snake->getBody().size());

    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    state.counters["snakes"] = static_cast<double>(match.map->getSingleSnake().size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["food"] = static_cast<double>(match.map->getSingleFood()->getChildrenCount());
    state.counters["player_alive"] = match.map->getPlayerSnake() ? 1 : 0;
    finish(match);
}

void BM_MatchFrameSimulation(benchmark::State& state) { runMatch(state, true); }
void BM_MatchFrameDirectorStep(benchmark::State& state) { runMatch(state, false); }

BENCHMARK(BM_MatchFrameSimulation)
    ->Args({11, 1000})
    ->Args({50, 5000})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrameDirectorStep)
    ->Args({11, 1000})
    ->Args({50, 5000})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

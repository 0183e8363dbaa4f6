// Cost of an online match on the client with nothing drawn (the none backend): 30 snakes of 60 segments,
// some on screen and most off it, driven by move broadcasts at the server's pace (one correction per snake
// every 92 ms). Two measures:
//   - one frame: the world's update and every snake's growth check, interpolation or run-on, and the
//     camera, with culling deciding which sprites move (target: a median of 150 us or less);
//   - one move broadcast of all 30 snakes, from the frame's bytes to the corrected paths: cut and parsed by
//     the game's decoder, then handed to the world (its corrections and culling).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "GameMessage.h"
#include "GameMsgDecoder.h"
#include "FrameWriter.h"
#include "PlayScene.h"
#include "SocketBuffer.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "net/SnakeManager.h"
#include "engine/backend/Backend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "msg_snakesgame.pb.h"

namespace {

constexpr float kFrameDt = 1.f / 60.f;
constexpr int kSnakes = 30;
constexpr int kSegments = 60;
constexpr int kMass = kSegments * 12;
constexpr int kPlayerId = 7;
constexpr int64_t kStepMs = 92;
constexpr float kSpacing = 23.f;
constexpr int kMeasured = 3000;
constexpr unsigned short kBroadMoveCmd = 10;

struct Online {
    engine::Director* director = nullptr;
    MapCreate* map = nullptr;
    std::string dataDir;
    std::vector<engine::Vec2> heads;   // where each snake's head is on the server
    std::vector<float> headings;
    int64_t nextMove = 0;
};

int64_t now() { return SnakeManager::getInstance()->getCurrentTime(); }

int userOf(int i) { return i == 0 ? kPlayerId : 100 + i; }

Snake::Snake snakeRecord(int userId, const engine::Vec2& head, float heading, int64_t nextTime, bool body) {
    Snake::Snake s;
    s.set_userid(userId);
    const engine::Vec2 d(std::cos(heading), std::sin(heading));
    if (body)
        for (int k = 0; k < kSegments; ++k) {
            Snake::Point* p = s.add_pos();
            p->set_x(head.x - d.x * kSpacing * k);
            p->set_y(head.y - d.y * kSpacing * k);
        }
    s.set_mess(static_cast<float>(kMass));
    s.mutable_nextpos()->set_x(head.x + d.x * kSpacing);
    s.mutable_nextpos()->set_y(head.y + d.y * kSpacing);
    s.set_nexttimeval(nextTime);
    return s;
}

// The server's step for every snake: 23 units on, slowly turning; one broadcast of them all.
Snake::BroadMove stepAll(Online& o) {
    Snake::BroadMove move;
    move.set_timeval(now());
    for (int i = 0; i < kSnakes; ++i) {
        o.headings[i] += 0.05f;
        o.heads[i] = o.heads[i] + engine::Vec2(std::cos(o.headings[i]), std::sin(o.headings[i])) * kSpacing;
        *move.add_snake() = snakeRecord(userOf(i), o.heads[i], o.headings[i], now() + kStepMs, false);
    }
    return move;
}

void start(Online& o) {
    engine::setLogSink([](const engine::LogLine&) {});
    engine::Clock::setManual();
    o.dataDir = (std::filesystem::temp_directory_path() / "snake-bench-XXXXXX").string();
    if (!::mkdtemp(&o.dataDir[0])) o.dataDir.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(SNAKE_TEST_RESOURCES);
    if (!o.dataDir.empty()) files->setWritablePath(o.dataDir + "/");
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setBackend(engine::createBackend("none"));
    director->setFrameSize(1280.f, 720.f);
    director->setDesignResolutionSize(1280.f, 720.f, engine::ResolutionPolicy::SHOW_ALL);
    director->openView("bench");
    o.director = director;

    SnakeManager* manager = SnakeManager::getInstance();
    manager->setUserid(kPlayerId);
    manager->setNickname("bench");
    manager->setClockSync(0, 0, 0);
    // Ten snakes around the player, twenty spread over the field.
    for (int i = 0; i < kSnakes; ++i) {
        float x = i < 10 ? 1600.f + (i % 5) * 150.f - 300.f : 200.f + static_cast<float>(lrand48() % 2800);
        float y = i < 10 ? 1600.f + (i / 5) * 200.f - 100.f : 200.f + static_cast<float>(lrand48() % 2800);
        o.heads.emplace_back(x, y);
        o.headings.push_back(static_cast<float>(i));
    }
    Snake::RoomInit room;
    room.set_roomid(1);
    room.set_roomtype(0);
    room.set_width(3200);
    room.set_height(3200);
    room.set_timeval(now());
    engine::Scene* scene = PlayScene::createScene(&room);
    director->runWithScene(scene);
    director->step(0.f);
    for (engine::Node* child : scene->getChildren())
        if (auto* play = dynamic_cast<PlayScene*>(child)) o.map = play->getMapCreate();
    for (int i = 0; i < kSnakes; ++i) {
        Snake::BroadEnterRoom enter;
        enter.mutable_player()->set_userid(userOf(i));
        enter.mutable_player()->set_nickname("s" + std::to_string(i));
        *enter.mutable_snake() = snakeRecord(userOf(i), o.heads[i], o.headings[i], now() + kStepMs, true);
        enter.mutable_snake()->set_timeval(now());
        o.map->newSnake(&enter);
    }
    o.nextMove = now();
}

void finish(Online& o) {
    o.director->reset();
    engine::FileUtils::getInstance()->reset();
    engine::setLogSink(nullptr);
    if (!o.dataDir.empty()) std::filesystem::remove_all(o.dataDir);
}

void frame(Online& o) {
    engine::Clock::advanceSeconds(kFrameDt);
    engine::Scheduler* scheduler = o.director->getScheduler();
    scheduler->update(kFrameDt);
    scheduler->runMainThreadJobs();
    engine::AutoreleasePool::getInstance().clear();
}

void feed(Online& o) {
    if (now() < o.nextMove) return;
    Snake::BroadMove move = stepAll(o);
    o.map->syncSnake(&move);
    o.nextMove += kStepMs;
}

void report(benchmark::State& state, std::vector<double>& times, const Online& o) {
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    int64_t segments = 0, shown = 0;
    for (const GMSnake* snake : o.map->getSnakeSp())
        for (const engine::Sprite* sprite : snake->getBody()) {
            ++segments;
            if (sprite->isVisible()) ++shown;
        }
    state.counters["snakes"] = static_cast<double>(o.map->getSnakeSp().size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["segments_shown"] = static_cast<double>(shown);
}

void BM_OnlineFrame(benchmark::State& state) {
    Online o;
    start(o);
    for (int i = 0; i < 120; ++i) {  // two seconds of play first
        feed(o);
        frame(o);
    }
    std::vector<double> times;
    times.reserve(kMeasured);
    for (auto _ : state) {
        feed(o);  // the broadcast's own cost is the other measure
        auto begin = std::chrono::steady_clock::now();
        frame(o);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
    report(state, times, o);
    finish(o);
}

void BM_BroadMoveDecodeAndApply(benchmark::State& state) {
    Online o;
    start(o);
    for (int i = 0; i < 120; ++i) {
        feed(o);
        frame(o);
    }
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    std::vector<double> times;
    times.reserve(kMeasured);
    bool parsed = true;
    for (auto _ : state) {
        // The bytes of the next broadcast as the room server frames them; the clock moves on a step.
        engine::Clock::advanceSeconds(kStepMs / 1000.0);
        std::string bytes;
        Snake::BroadMove next = stepAll(o);
        FrameWriter::write(kBroadMoveCmd, kPlayerId, next, bytes);
        auto begin = std::chrono::steady_clock::now();
        buffer.append(bytes.data(), static_cast<int>(bytes.size()));
        while (decoder.decode(&buffer) == GameMsgDecoder::kMessageDecoded) {
        }
        while (SocketMsg* msg = decoder.popMsg()) {
            auto* frameMsg = static_cast<GameMessage*>(msg);
            parsed = parsed && frameMsg->getMsgCount() == 1;
            for (int i = 0; i < frameMsg->getMsgCount(); ++i)
                if (auto* move = dynamic_cast<Snake::BroadMove*>(frameMsg->getMsg(i))) o.map->syncSnake(move);
            delete msg;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
    if (!parsed) state.SkipWithError("a broadcast did not parse");
    report(state, times, o);
    state.counters["corrections"] = static_cast<double>(o.map->getSyncStats().corrections());
    finish(o);
}

BENCHMARK(BM_OnlineFrame)->Iterations(kMeasured)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BroadMoveDecodeAndApply)->Iterations(kMeasured)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

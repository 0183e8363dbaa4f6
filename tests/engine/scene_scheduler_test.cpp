/*
 * Checks the Scheduler's three kinds of work: per-frame updates ordered by priority, keyed timers
 * with interval, repeat and delay, and jobs posted to the main thread. Time comes from a manual
 * clock moved by the harness through step() and advance(), so the expected times and call counts
 * are exact and do not depend on the machine. A target is identified by its address, which is why
 * several tests use plain local integers as targets. The tests also cover changes made while a
 * tick is running, and pausing, where an entry is kept but not called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace engine;
using testsupport::EngineHarness;
using testsupport::EngineTest;

namespace {

// Game time in seconds since the harness started, read from the manual clock.
double gameSeconds() { return static_cast<double>(Clock::nowUs() - Clock::kDefaultManualStartUs) / 1e6; }

// tick is a member function so that it can serve both as the callback and as the key that finds
// the timer again.
class TickingLayer : public Node {
public:
    ENGINE_CREATE_FUNC(TickingLayer)
    void tick(float) { ++ticks; }
    int ticks = 0;
};

// Each update says which node it is, in the order the scheduler runs them.
class Numbered : public Node {
public:
    ENGINE_CREATE_FUNC(Numbered)
    void update(float) override { order->push_back(number); }
    int number = 0;
    // Owned by the test; must be set before the first update and stay valid until the update is
    // unscheduled.
    std::vector<int>* order = nullptr;
};

}  // namespace

// Entries made ahead (a match's effects and snakes coming and going) serve updates and pauses exactly as
// entries made on demand do, and more nodes than were reserved for still run, pause and leave.
TEST(EngineScheduler, ReservedEntriesServeUpdatesAndPausesBelowAndPastTheReserve) {
    struct Case {
        const char* name;
        size_t updates, pausedTargets, walks;
    };
    // The loop below makes six nodes, so 3 and 2 run out partway while 16 leaves entries over.
    const Case cases[] = {
        {"no reserve", 0, 0, 0},
        {"fewer than the nodes", 3, 2, 2},
        {"more than the nodes", 16, 16, 16},
    };
    constexpr int kNodes = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness per case, so that the scheduler's entries from one reserve do not serve
        // the next.
        EngineHarness h;
        auto* scene = Scene::create();
        h.runScene(scene);
        Scheduler* scheduler = h.director()->getScheduler();
        scheduler->reserve(c.updates, c.pausedTargets);
        // Called on the class, not on the scheduler or a node, so it is not tied to this case's
        // harness.
        Node::reserveChildWalks(c.walks);

        std::vector<int> order;
        RefPtr<Node> parent(Node::create());
        std::vector<Numbered*> nodes;
        // Scheduled from the highest priority number down: they run the other way round.
        for (int i = kNodes - 1; i >= 0; --i) {
            Numbered* node = Numbered::create();
            node->number = i;
            node->order = &order;
            // The node is in no running scene yet, so its update waits until the parent is added
            // below.
            node->scheduleUpdateWithPriority(i);
            parent->addChild(node);
            nodes.push_back(node);
        }
        const std::vector<int> everyOne = {0, 1, 2, 3, 4, 5};
        scene->addChild(parent.get());
        h.step();
        EXPECT_EQ(order, everyOne);

        // Out of the scene: every node paused, none runs; back in, all run again.
        parent->removeFromParentAndCleanup(false);
        // Removal without cleanup pauses the nodes below the parent as well, and keeps their
        // updates.
        for (Numbered* node : nodes) EXPECT_TRUE(scheduler->isTargetPaused(node));
        order.clear();
        h.step();
        EXPECT_TRUE(order.empty());
        scene->addChild(parent.get());
        h.step();
        EXPECT_EQ(order, everyOne);

        // Cleaned up, their entries go back; scheduled again, they run from those.
        parent->removeFromParentAndCleanup(true);
        for (Numbered* node : nodes) {
            EXPECT_FALSE(scheduler->isUpdateScheduled(node));
            // Cleanup must drop the pause mark together with the update; a mark left behind would
            // be an entry for a node with nothing scheduled.
            EXPECT_FALSE(scheduler->isTargetPaused(node));
            node->scheduleUpdateWithPriority(node->number);
        }
        scene->addChild(parent.get());
        order.clear();
        h.step();
        EXPECT_EQ(order, everyOne);
        // The updates write to order, which is destroyed before the harness, so they are cancelled
        // while it still exists.
        parent->removeFromParentAndCleanup(true);
    }
}

TEST(EngineScheduler, TimersFollowIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<double> expectedTimes;  // within the first 2 s
    };
    // repeat counts the calls after the first, so 2 gives three calls. A delay takes the place of
    // the first interval: with 0.5 s and a delay of 1 s the calls come at 1.0 and 1.5, not first
    // at 1.5. An interval of 0 means every frame, and a harness frame is 1/64 s, which float holds
    // exactly.
    const Case cases[] = {
        {"every quarter, 2 repeats", 0.25f, 2, 0.f, {0.25, 0.5, 0.75}},
        {"every half after a 1 s delay", 0.5f, kRepeatForever, 1.f, {1.0, 1.5, 2.0}},
        {"once after 0.5 s", 0.f, 0, 0.5f, {0.5}},
        {"every 0.75, no repeat", 0.75f, 0, 0.f, {0.75}},
        {"delay then every frame, 3 repeats", 0.f, 3, 1.f, {1.0, 1.0 + 1.0 / 64, 1.0 + 2.0 / 64, 1.0 + 3.0 / 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        auto* scene = Scene::create();
        h.runScene(scene);
        std::vector<double> times;
        std::vector<float> dts;
        scene->schedule([&](float dt) { times.push_back(gameSeconds()); dts.push_back(dt); }, c.interval, c.repeat,
                        c.delay, "timer");
        h.advance(2.f);
        // Asserted because the loop indexes expectedTimes by the number of calls recorded.
        ASSERT_EQ(times.size(), c.expectedTimes.size());
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.expectedTimes[i], 1e-6) << "call " << i;
        // The elapsed time equals the interval only for these: a delay changes the first wait, and
        // with no interval the callback gets the frame's time.
        if (c.interval > 0.f && c.delay == 0.f) {
            for (float dt : dts) EXPECT_FLOAT_EQ(dt, c.interval);
        }
        // A timer with a finite repeat removes itself after its last call; only the endless one is
        // still there.
        EXPECT_EQ(scene->isScheduled("timer"), c.repeat == kRepeatForever);
    }
}

TEST_F(EngineTest, FrameTimesThatDoNotAddUpExactlyStillHitTheInterval) {
    // Fifteen calls ten frames of 1/60 s apart: 0.1 s every call, as a progress bar is driven.
    auto* scene = Scene::create();
    harness->runScene(scene);
    std::vector<uint64_t> frames;
    scene->schedule([&](float) { frames.push_back(harness->director()->getTotalFrames()); }, 0.1f, 14, 0.f, "bar");
    // The fifteen calls need about 90 frames, so the 200 steps also show that none follow.
    harness->step(200, 1.f / 60.f);
    ASSERT_EQ(frames.size(), 15u);
    // 0.1 s is six frames of 1/60 s, but the float sum of six can fall just short of 0.1. Without
    // some tolerance a call would slip to the seventh frame.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 6u) << "call " << i;
}

TEST_F(EngineTest, MemberTimersAreIdentifiedByTheirFunction) {
    auto* layer = TickingLayer::create();
    auto* scene = Scene::create();
    scene->addChild(layer);
    harness->runScene(scene);
    layer->schedule(&TickingLayer::tick, 0.5f);
    EXPECT_TRUE(layer->isScheduled(&TickingLayer::tick));
    // Calls at 0.5, 1.0 and 1.5 s; the one due exactly at the end of the advance counts.
    harness->advance(1.5f);
    EXPECT_EQ(layer->ticks, 3);
    layer->unschedule(&TickingLayer::tick);
    EXPECT_FALSE(layer->isScheduled(&TickingLayer::tick));
    harness->advance(1.f);
    EXPECT_EQ(layer->ticks, 3);
    layer->scheduleOnce(&TickingLayer::tick, 0.25f);
    harness->advance(1.f);
    // The time allows four calls at 0.25 s, so a single new one shows that the timer ended after
    // firing.
    EXPECT_EQ(layer->ticks, 4);
}

TEST_F(EngineTest, UpdatesRunByPriorityThenOrderScheduled) {
    Scheduler* scheduler = harness->director()->getScheduler();
    std::vector<std::string> order;
    // Never read or written; only their addresses are used, as four distinct targets.
    int a, b, c, d;
    // Added first but with the highest number, so it must run last: lower priorities run earlier,
    // and equal ones in the order they were added.
    scheduler->scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
    scheduler->scheduleUpdate(&b, -3, false, [&](float) { order.push_back("b-3"); });
    scheduler->scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c0"); });
    scheduler->scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
    harness->step();
    EXPECT_EQ(order, (std::vector<std::string>{"b-3", "c0", "d0", "a5"}));

    order.clear();
    scheduler->pauseTarget(&c);
    harness->step();
    EXPECT_EQ(order, (std::vector<std::string>{"b-3", "d0", "a5"}));
    scheduler->resumeTarget(&c);
    scheduler->unscheduleUpdate(&b);
    order.clear();
    harness->step();
    // c0 is back ahead of d0: pausing kept its place, whereas scheduling it anew would have put it
    // behind.
    EXPECT_EQ(order, (std::vector<std::string>{"c0", "d0", "a5"}));
}

TEST_F(EngineTest, ChangesDuringATickAreSafe) {
    Scheduler* scheduler = harness->director()->getScheduler();
    int first, second, late;
    int secondCalls = 0, lateCalls = 0, timerCalls = 0;
    // The first update removes the second (due in the same tick) and adds a third.
    scheduler->scheduleUpdate(&first, 0, false, [&](float) {
        // first has priority 0 and second 1, so second is still waiting in this tick when it is
        // removed. Its timer is waiting too, since timers run after updates.
        scheduler->unscheduleUpdate(&second);
        scheduler->unschedule("t", &second);
        // The check is needed because this callback runs on every tick and late must be added only
        // once. Its priority of -10 puts it before first, from the next tick on.
        if (!scheduler->isUpdateScheduled(&late)) scheduler->scheduleUpdate(&late, -10, false, [&](float) { ++lateCalls; });
    });
    scheduler->scheduleUpdate(&second, 1, false, [&](float) { ++secondCalls; });
    scheduler->schedule([&](float) { ++timerCalls; }, &second, 0.f, false, "t");
    // A timer that unschedules itself and schedules its own key again keeps the new one.
    int selfCalls = 0;
    scheduler->schedule(
        [&](float) {
            ++selfCalls;
            // Replaces the entry whose callback is running at this moment, so the scheduler must
            // not drop the new one when it finishes with the old.
            scheduler->schedule([&](float) { ++selfCalls; }, &first, 0.f, false, "self");
        },
        &first, 0.f, false, "self");
    harness->step();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(timerCalls, 0);
    EXPECT_EQ(lateCalls, 0) << "added during a tick: first runs on the next";
    // One call only: the replacement does not run in the tick that created it.
    EXPECT_EQ(selfCalls, 1);
    harness->step();
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_TRUE(scheduler->isScheduled("self", &first));
    // The callbacks refer to locals of this test, so what is left on both targets is cancelled
    // before they go.
    scheduler->unscheduleAllForTarget(&first);
    scheduler->unscheduleAllForTarget(&late);
}

TEST_F(EngineTest, JobsFromOtherThreadsRunOnTheNextFrameWithoutTheLock) {
    Scheduler* scheduler = harness->director()->getScheduler();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> posted{0};
    // Neither this list nor the flag below needs a lock, because they are touched inside jobs, and
    // jobs run on the thread that calls step.
    std::vector<int> ran;
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) {
                // w and i are captured by value: the job runs after the loops have moved on and
                // the worker has ended.
                scheduler->performFunctionInMainThread([&, w, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    // The id holds both worker and job: 207 is job 7 of worker 2. With 50 jobs
                    // each, the ranges of two workers cannot overlap.
                    ran.push_back(w * 100 + i);
                });
                ++posted;
            }
        });
    }
    // Joining first ensures that all 4 * 50 = 200 jobs are posted before the step that is to run
    // them.
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    // A job that posts another must not deadlock; the new one waits for the next frame.
    bool chained = false;
    scheduler->performFunctionInMainThread([&] { scheduler->performFunctionInMainThread([&] { chained = true; }); });
    harness->step();
    EXPECT_EQ(ran.size(), 200u);
    EXPECT_TRUE(allOnMain);
    // The frame runs the jobs it found at its start; otherwise a job that keeps posting itself
    // could hold up a frame forever.
    EXPECT_FALSE(chained);
    harness->step();
    EXPECT_TRUE(chained);
    // Each worker's jobs keep their order.
    for (int w = 0; w < 4; ++w) {
        // Starts below the smallest id, which is 0. Jobs of different workers may be interleaved,
        // so each worker is checked by itself.
        int last = -1;
        for (int id : ran) {
            if (id / 100 != w) continue;
            EXPECT_GT(id, last);
            last = id;
        }
    }
}

TEST_F(EngineTest, StoppedAnimationNeitherTicksNorDrawsNorRunsJobs) {
    auto* scene = Scene::create();
    harness->runScene(scene);
    int ticks = 0;
    bool job = false;
    scene->schedule([&](float) { ++ticks; }, "tick");
    Director* director = harness->director();
    director->stopAnimation();
    director->getScheduler()->performFunctionInMainThread([&] { job = true; });
    harness->step(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(job);
    director->startAnimation();
    harness->step();
    // One tick, not four: the three stopped steps are not made up.
    EXPECT_EQ(ticks, 1);
    // The job posted while stopped was kept in the queue and ran on the first frame after the
    // restart.
    EXPECT_TRUE(job);
}

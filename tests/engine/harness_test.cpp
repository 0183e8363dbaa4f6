/*
 * Checks that a harness hands each test a clean engine and takes everything down again, and that
 * its node lookups walk the running scene. The first test fills one harness with a scene, a timer,
 * a listener, a queued job, a stored value and a log line, destroys it, then looks for traces of
 * them in a second one. Its counters live outside both harnesses, so a callback that outlived its
 * engine would change them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EngineHarness.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace engine;
using testsupport::EngineHarness;

// What one test leaves behind must never reach the next: each harness starts from a clean engine.
TEST(EngineHarnessTest, EachHarnessStartsCleanAndLeavesNothingBehind) {
    // Declared outside the block because the lambdas below capture the counters by reference and
    // the second harness is compared with the first directory.
    std::string firstDir;
    int ticks = 0;
    int heard = 0;
    {
        EngineHarness h;
        firstDir = h.writablePath();
        EXPECT_TRUE(std::filesystem::is_directory(firstDir));
        EXPECT_TRUE(std::filesystem::is_empty(firstDir));
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), firstDir);
        // The shipped assets are found by name.
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist("setting.ini"));
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist("robotname.txt"));

        auto* scene = Scene::create();
        scene->setTag(301);
        h.runScene(scene);
        EXPECT_EQ(h.director()->getRunningScene()->getTag(), 301);
        scene->schedule([&](float) { ++ticks; }, "tick");
        h.director()->getEventDispatcher()->addCustomEventListener("ping", [&](EventCustom*) { ++heard; });
        h.director()->getScheduler()->performFunctionInMainThread([&] { ++ticks; });
        KeyValueStore::getInstance()->setIntegerForKey("settingData", 110);
        log("from the first harness");
        EXPECT_TRUE(h.logContains("from the first harness"));
        h.advance(0.5f);
        EXPECT_EQ(ticks, 33) << "32 frames of 1/64 s and the job";
        EXPECT_TRUE(std::filesystem::exists(firstDir + KeyValueStore::kFileName));
        // Queued after the last frame of this harness, so nothing drains it before the harness
        // goes. If the queue survived, the three steps further down would raise the count from 33
        // to 34.
        h.director()->getScheduler()->performFunctionInMainThread([&] { ++ticks; });  // never runs
    }
    EXPECT_FALSE(std::filesystem::exists(firstDir)) << "the temporary directory is removed";
    EXPECT_FALSE(Clock::isManual()) << "the real clock is back";

    EngineHarness h;
    EXPECT_NE(h.writablePath(), firstDir);
    EXPECT_EQ(h.director()->getRunningScene(), nullptr);
    EXPECT_EQ(h.director()->getTotalFrames(), 0u);
    EXPECT_EQ(Clock::nowUs(), Clock::kDefaultManualStartUs);
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("settingData", 0), 0) << "a fresh store";
    EXPECT_FALSE(h.logContains("from the first harness"));
    // The event goes out under the same name as before, so a listener carried over from the first
    // harness would raise the heard count to 1.
    h.director()->getEventDispatcher()->dispatchCustomEvent("ping");
    h.step(3);
    EXPECT_EQ(ticks, 33) << "no timer and no job of the first harness runs";
    EXPECT_EQ(heard, 0) << "no listener of the first harness hears";
    EXPECT_EQ(h.director()->getEventDispatcher()->getListenerCount(), 0u);
}

TEST(EngineHarnessTest, NodesAreFoundByTagAndNameFromTheRunningScene) {
    EngineHarness h;
    EXPECT_EQ(h.findByTag(1), nullptr) << "no scene: nothing is found";
    auto* scene = Scene::create();
    auto* panel = Node::create();
    panel->setTag(7);
    panel->setName("panel");
    auto* button = Node::create();
    button->setTag(8);
    button->setName("replay");
    panel->addChild(button);
    // The twin shares tag 8 and sits directly under the scene, one level above the button. A
    // breadth-first search would meet it first, so finding the button proves that the panel's
    // subtree is searched before the panel's next sibling.
    auto* twin = Node::create();
    twin->setTag(8);
    scene->addChild(panel);
    scene->addChild(twin);
    h.runScene(scene);
    EXPECT_EQ(h.findByTag(7), panel);
    EXPECT_EQ(h.findByTag(8), button) << "depth first: the first match in child order";
    EXPECT_EQ(h.findByName("replay"), button);
    EXPECT_EQ(h.findByName("missing"), nullptr);
    EXPECT_EQ(EngineHarness::findByTag(panel, 7), panel) << "the root itself counts";
}

/*
 * Drives a Director through the test harness and checks how design coordinates map to screen
 * pixels, when scene changes take hold, what a frame draws and in what order its work runs. A
 * scene change asked of the Director, an input event or a main-thread job is queued first and
 * carried out by harness->step(), so the tests compare the state before and after that call.
 * Drawing is checked at two levels: the quads in the Director's draw list, and pixels read back
 * from an offscreen backend. The last test covers the end of the Director, after which steps
 * change nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/backend/Backend.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/DrawList.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace engine;
using testsupport::EngineTest;
using testsupport::TouchPhase;

TEST_F(EngineTest, DesignResolutionFitsTheFrameShowingAll) {
    struct Case {
        Size frame, design;
        float scale;
        Vec2 offset;
    };
    // The scale is the smaller of the two frame-to-design ratios, and the offset is half of what
    // the scaled design leaves free. For 1024x768 and 1280x720 the ratios are 0.8 and about 1.067,
    // so the picture is 1024x576 and (768 - 576) / 2 = 96 px stay free above and below.
    const Case cases[] = {
        {{1920, 1080}, {1280, 720}, 1.5f, {0, 0}},
        {{1280, 720}, {1280, 720}, 1.f, {0, 0}},
        {{1024, 768}, {1280, 720}, 0.8f, {0, 96}},   // taller screen: bars above and below
        {{2160, 1080}, {1280, 720}, 1.5f, {120, 0}}, // wider screen: bars left and right
        {{1024, 768}, {1280, 960}, 0.8f, {0, 0}},    // design fitted to the aspect: no bars
        {{2160, 1080}, {1440, 720}, 1.5f, {0, 0}},
    };
    Director* director = harness->director();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        director->setFrameSize(c.frame.width, c.frame.height);
        director->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::SHOW_ALL);
        // Scripts lay things out in design units, so the visible area must equal the design
        // whatever the frame; only the scale and the offset vary.
        EXPECT_EQ(director->getVisibleSize(), c.design);
        EXPECT_EQ(director->getWinSize(), c.design);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2());
        EXPECT_FLOAT_EQ(director->getViewScale(), c.scale);
        EXPECT_EQ(director->getViewportOffset(), c.offset);
        // Design (0, 0) is the bottom-left of the picture on a y-down screen.
        Vec2 bottomLeft = director->convertDesignToScreen(Vec2());
        EXPECT_FLOAT_EQ(bottomLeft.x, c.offset.x);
        // The y axis flips between the two spaces, so the picture's lower edge lies one bar above
        // the frame's: 768 - 96 = 672 in the third case.
        EXPECT_FLOAT_EQ(bottomLeft.y, c.frame.height - c.offset.y);
        // The round trip gets a tolerance because multiplying and dividing by a scale such as 0.8
        // rounds in float.
        Vec2 back = director->convertScreenToDesign(director->convertDesignToScreen(Vec2(100.f, 200.f)));
        EXPECT_NEAR(back.x, 100.f, 1e-3f);
        EXPECT_NEAR(back.y, 200.f, 1e-3f);
    }
}

TEST_F(EngineTest, TouchesArriveInDesignCoordinatesThroughTheLetterbox) {
    Director* director = harness->director();
    director->setFrameSize(1024, 768);
    director->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
    auto* scene = Scene::create();
    harness->runScene(scene);
    Vec2 location;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        location = touch->getLocation();
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    // The screen pixel (512, 96 + 36) lies 36 px below the top bar: design (640, 720 - 45).
    InputEvent press;
    press.type = InputEvent::Type::TouchBegan;
    press.point = Vec2(512.f, 132.f);
    // The press waits in the queue until the step dispatches it. If the listener were not reached,
    // location would keep its starting value and the checks below would fail.
    director->queueInput(press);
    harness->step();
    // With a scale of 0.8 and no side bars, x is 512 / 0.8 = 640. For y, (132 - 96) / 0.8 = 45
    // units below the top, and 720 - 45 = 675.
    EXPECT_NEAR(location.x, 640.f, 1e-3f);
    EXPECT_NEAR(location.y, 675.f, 1e-3f);
}

TEST_F(EngineTest, SceneChangesTakeEffectOnTheNextStep) {
    Director* director = harness->director();
    auto* menu = Scene::create();
    menu->setTag(1);
    harness->runScene(menu);
    int menuTicks = 0;
    menu->schedule([&](float) { ++menuTicks; }, "tick");

    // Push: the menu stops ticking but keeps its timer; pop brings it back.
    auto* shop = Scene::create();
    director->pushScene(shop);
    // pushScene only records the request, so code running later in the same frame still sees the
    // old scene.
    EXPECT_EQ(director->getRunningScene(), menu);
    harness->step();
    EXPECT_EQ(director->getRunningScene(), shop);
    EXPECT_FALSE(menu->isRunning());
    harness->step(2);
    // Three steps have passed since the push and the count is still zero, so the switch happens
    // before the timers of the step that carries it out.
    EXPECT_EQ(menuTicks, 0);
    director->popScene();
    harness->step();
    EXPECT_EQ(director->getRunningScene(), menu);
    // The same order seen from the other side: the step that brings the menu back also ticks it,
    // once.
    EXPECT_EQ(menuTicks, 1);

    // Replace: the old scene leaves with clean-up and is released.
    RefPtr<Scene> old(menu);
    auto* match = Scene::create();
    match->setTag(2);
    director->replaceScene(match);
    harness->step();
    EXPECT_EQ(director->getRunningScene()->getTag(), 2);
    EXPECT_FALSE(old->isScheduled("tick"));
    // The one reference left is the RefPtr above, which keeps the scene alive so that its state
    // can be read after the Director has let go of it.
    EXPECT_EQ(old->getReferenceCount(), 1u);
    // Replacing swaps the top of the stack; a push would have made this 2.
    EXPECT_EQ(director->getSceneStackSize(), 1u);

    // Popping the last scene ends the Director.
    director->popScene();
    harness->step();
    EXPECT_TRUE(director->isEnded());
}

TEST_F(EngineTest, AColourLayerDrawsOnePremultipliedQuadOverItsRectangle) {
    Director* director = harness->director();
    director->setFrameSize(1920, 1080);
    auto* scene = Scene::create();
    auto* backdrop = LayerColor::create(Color4B(150, 100, 100, 255), 6000.f, 6000.f);
    // With the anchor ignored, the position is the layer's lower-left corner, so the rectangle
    // runs from -1000 to 5000 on both axes.
    backdrop->setIgnoreAnchorPointForPosition(true);
    backdrop->setPosition(-1000.f, -1000.f);
    scene->addChild(backdrop, 0);
    auto* dim = LayerColor::create(Color4B(0, 0, 0, 125), 1280.f, 720.f);
    scene->addChild(dim, 1);
    // An invisible layer must add no quad at all, which is why the list below holds two for three
    // layers.
    auto* hidden = LayerColor::create(Color4B(255, 0, 0, 255));
    hidden->setVisible(false);
    scene->addChild(hidden, 2);
    harness->runScene(scene);
    harness->step();

    const DrawList& list = director->getDrawList();
    ASSERT_EQ(list.quads().size(), 2u);
    ASSERT_EQ(list.batches().size(), 1u) << "untextured quads of one blend share a batch";
    EXPECT_EQ(list.batches()[0].texture, nullptr);
    const Quad& back = list.quads()[0];
    // Premultiplying leaves both colours as they were given: an alpha of 255 scales by one, and
    // black stays black at any alpha.
    EXPECT_EQ(back.bl.color, Color4B(150, 100, 100, 255));
    // Design units are scaled by 1.5, as 1280x720 fills 1920x1080: -1000 becomes -1500 and 5000
    // becomes 7500. Screen y is the frame height minus the scaled value, so the bottom edge is
    // 1080 + 1500. The quad is not clipped to the screen.
    EXPECT_FLOAT_EQ(back.bl.x, -1500.f);
    EXPECT_FLOAT_EQ(back.bl.y, 1080.f + 1500.f);
    EXPECT_FLOAT_EQ(back.tr.x, 7500.f);
    EXPECT_FLOAT_EQ(back.tr.y, 1080.f - 7500.f);
    const Quad& shade = list.quads()[1];
    EXPECT_EQ(shade.tl.color, Color4B(0, 0, 0, 125));
    EXPECT_FLOAT_EQ(shade.tl.x, 0.f);
    EXPECT_FLOAT_EQ(shade.tl.y, 0.f);
    EXPECT_FLOAT_EQ(shade.br.x, 1920.f);
    EXPECT_FLOAT_EQ(shade.br.y, 1080.f);
}

TEST_F(EngineTest, NothingIsDrawnInTheLetterboxBars) {
    // A window of another aspect than the design shows the whole design area and black bars beside it; a
    // world far larger than the screen (the match's backdrop) must stay inside the picture.
    struct Case {
        Size frame;
        Vec2 inBar, inPicture;  // screen pixels, y down
    };
    // At 1600x720 the scale is 1, so the picture is 1280 wide and (1600 - 1280) / 2 = 160 px
    // remain on each side; x = 170 is 10 px inside it. At 960x720 the scale is 0.75, the picture
    // is 540 high and the bars are 90.
    const Case cases[] = {
        {{1600, 720}, {80, 360}, {170, 360}},  // wider: bars of 160 left and right
        {{960, 720}, {480, 40}, {480, 100}},   // taller: bars of 90 above and below
    };
    Director* director = harness->director();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        director->setFrameSize(c.frame.width, c.frame.height);
        director->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        // Must come after setFrameSize, since the surface takes its size from the frame.
        ASSERT_TRUE(harness->useBackend("offscreen"));  // a surface of the frame's size
        auto* scene = Scene::create();
        auto* backdrop = LayerColor::create(Color4B(150, 100, 100, 255), 6000.f, 6000.f);
        backdrop->setIgnoreAnchorPointForPosition(true);
        backdrop->setPosition(-1000.f, -1000.f);
        scene->addChild(backdrop);
        harness->runScene(scene);
        harness->step();

        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // Asserted rather than expected, because the lookups below index into the buffer with this
        // width.
        ASSERT_TRUE(director->getBackend()->readPixels(rgba, width, height));
        ASSERT_EQ(width, static_cast<int>(c.frame.width));
        // Reads the first of four bytes per pixel, rows one after another: (80, 360) at width 1600
        // is byte (360 * 1600 + 80) * 4.
        auto red = [&](const Vec2& p) {
            return rgba[(static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)) * 4];
        };
        EXPECT_EQ(red(c.inBar), 0) << "the bar stays black";
        EXPECT_EQ(red(c.inPicture), 150) << "the picture is drawn";
    }
}

namespace {

// Says when the pool lets it go.
class Watched : public Ref {
public:
    explicit Watched(bool* destroyed) : _destroyed(destroyed) {}
    ~Watched() override { *_destroyed = true; }

private:
    // Not owned; the flag must outlive the object, whose destructor writes to it.
    bool* _destroyed;
};

}  // namespace

TEST_F(EngineTest, OneStepRunsInputActionsUpdatesTimersAndJobsBeforeDrawing) {
    Director* director = harness->director();
    auto* scene = Scene::create();
    auto* shade = LayerColor::create(Color4B(0, 0, 0, 255), 100.f, 100.f);
    scene->addChild(shade);
    harness->runScene(scene);
    std::vector<std::string> order;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode, Event*) { order.push_back("input"); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // Scheduled in the reverse of the order they run in.
    bool pooledDestroyed = false;
    director->getScheduler()->performFunctionInMainThread([&] {
        order.push_back("job");
        shade->setVisible(false);  // what a job changes is drawn in the same frame
        (new Watched(&pooledDestroyed))->autorelease();
    });
    scene->schedule([&](float) { order.push_back("timer"); }, 0.f, 0, 0.f, "timer");
    // Only the address matters: it is the target under which the scheduler files the update.
    int updater = 0;
    director->getScheduler()->scheduleUpdate(&updater, -1, false, [&](float) { order.push_back("update"); });
    scene->runAction(CallFunc::create([&] { order.push_back("action"); }));
    harness->queueKey(KeyCode::Back, true);

    harness->step();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "action", "update", "timer", "job"}));
    // The shade is the one thing in the scene that draws, so an empty list shows that the job hid
    // it before drawing began.
    EXPECT_TRUE(director->getDrawList().quads().empty());
    EXPECT_TRUE(pooledDestroyed) << "the pool is drained at the end of the frame";
    // The callback and its target are locals of this test, so the entry has to go before they do.
    director->getScheduler()->unscheduleUpdate(&updater);
}

TEST_F(EngineTest, AnEndedDirectorRunsNoMoreFrames) {
    Director* director = harness->director();
    auto* scene = Scene::create();
    harness->runScene(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    harness->step(2);
    EXPECT_EQ(ticks, 2);
    director->end();
    EXPECT_TRUE(director->isEnded());
    // Taken after the end, so any frame counted by the three steps below would show up as a
    // difference.
    uint64_t frames = director->getTotalFrames();
    auto* next = Scene::create();
    next->setTag(9);
    director->replaceScene(next);
    harness->step(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(director->getRunningScene(), scene) << "nothing changes after the end";

    // The frame interval paces the host; only a positive one is taken.
    director->setAnimationInterval(1.0 / 30.0);
    director->setAnimationInterval(0.0);
    director->setAnimationInterval(-1.0);
    // Zero and the negative value were ignored, not clamped, so the earlier interval still stands.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
}

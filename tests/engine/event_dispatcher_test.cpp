/*
 * Pins down who hears an event, in what order, and what happens when listeners or nodes change
 * while it is being delivered. Listeners are attached either to a node, where drawing order
 * decides, or to a fixed number. Handlers append short strings to a local log, and comparing that
 * log with an expected list checks both the calls made and their order. Touches and keys go in
 * through the harness, while custom events are sent straight to the dispatcher and handled before
 * the dispatch call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using testsupport::EngineTest;
using testsupport::TouchPhase;

namespace {

// A one-by-one listener that writes "<name>:<phase>" for every call and claims as told.
EventListenerTouchOneByOne* recorder(std::vector<std::string>& log, const std::string& name, bool claims,
                                     bool swallows) {
    // The handlers hold the log by reference but copy the name, so the vector has to outlive any
    // event delivered to this listener, while the name may be a temporary. They ignore the touch's
    // position: whether the touch is claimed depends only on the flag passed in.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallows);
    listener->onTouchBegan = [&log, name, claims](Touch*, Event*) {
        log.push_back(name + ":began");
        return claims;
    };
    listener->onTouchMoved = [&log, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    listener->onTouchEnded = [&log, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    listener->onTouchCancelled = [&log, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
    return listener;
}

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

const Vec2 kPoint(640.f, 360.f);

}  // namespace

// The node with the higher z-order is asked first although it was added last. Its handler returns
// false, so it gets the began call and nothing more; the lower one returns true and goes on to
// hear the move and the end.
TEST_F(EngineTest, OnlyClaimersHearTheRestOfATouch) {
    auto* scene = Scene::create();
    auto* top = Node::create();
    auto* bottom = Node::create();
    scene->addChild(bottom, 0);
    scene->addChild(top, 1);
    harness->runScene(scene);
    std::vector<std::string> log;
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "top", false, false), top);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "bottom", true, false), bottom);

    harness->touch(0, kPoint, TouchPhase::Began);
    harness->touch(0, kPoint + Vec2(5.f, 0.f), TouchPhase::Moved);
    harness->touch(0, kPoint, TouchPhase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began", "bottom:moved", "bottom:ended"}));

    // A move of a finger that is up reaches nobody.
    log.clear();
    harness->touch(0, kPoint, TouchPhase::Moved);
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, SwallowingKeepsATouchFromEveryoneBelow) {
    struct Case {
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    };
    // In the first case top claims and swallows, so neither bottom nor the all-at-once listener
    // learns of the touch, not even of its end. In the second, top claims without swallowing and
    // all three hear both phases. In the third, top refuses the touch, so its swallow flag has no
    // effect and it misses the end itself.
    const Case cases[] = {
        {true, true, {"top:began", "top:ended"}},
        {true, false, {"top:began", "bottom:began", "all:began", "top:ended", "bottom:ended", "all:ended"}},
        // Swallowing only counts for a claimed touch.
        {false, true, {"top:began", "bottom:began", "all:began", "bottom:ended", "all:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "claims " << c.topClaims << " swallows " << c.topSwallows);
        auto* scene = Scene::create();
        auto* top = Node::create();
        auto* bottom = Node::create();
        scene->addChild(top, 2);
        scene->addChild(bottom, 1);
        harness->runScene(scene);
        std::vector<std::string> log;
        dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "top", c.topClaims, c.topSwallows), top);
        dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "bottom", true, false), bottom);
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { log.push_back("all:began"); };
        all->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { log.push_back("all:ended"); };
        // Attached to the scene, and the log shows it served after both one-by-one listeners in
        // each phase. It makes no claim of its own, yet a swallowed touch is hidden from it too.
        dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);
        harness->tap(kPoint);
        EXPECT_EQ(log, c.expected);
        // The listeners refer to this iteration's log, which is about to be destroyed, and would
        // otherwise also be counted in with the next case's listeners.
        dispatcher()->removeAllEventListeners();
    }
}

TEST_F(EngineTest, TouchPriorityFollowsDrawingAndFixedPriorities) {
    // scene
    //   back (z 0)
    //     backChild (z 5)      drawn after back, before front
    //   front (z 1)
    //     under (z -1)         drawn before front itself
    //   late (z 1)             same z as front, added later: on top of front's subtree
    auto* scene = Scene::create();
    // The nodes form a tree in which drawing order differs from both creation order and plain
    // z-order: under has the lowest z of all, yet is drawn after back and backChild because it
    // belongs to front's subtree.
    auto* back = Node::create();
    auto* backChild = Node::create();
    auto* front = Node::create();
    auto* under = Node::create();
    auto* late = Node::create();
    scene->addChild(back, 0);
    back->addChild(backChild, 5);
    scene->addChild(front, 1);
    front->addChild(under, -1);
    scene->addChild(late, 1);
    harness->runScene(scene);

    std::vector<std::string> log;
    // Registered in a scrambled order on purpose.
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "under", false, false), under);
    dispatcher()->addEventListenerWithFixedPriority(recorder(log, "fixed+2", false, false), 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "back", false, false), back);
    dispatcher()->addEventListenerWithFixedPriority(recorder(log, "fixed-1", false, false), -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "late", false, false), late);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "front", false, false), front);
    dispatcher()->addEventListenerWithFixedPriority(recorder(log, "fixed+1", false, false), 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "backChild", false, false), backChild);
    dispatcher()->addEventListenerWithFixedPriority(recorder(log, "fixed-5", false, false), -5);

    // No recorder claims or swallows here, so one press visits them all and the log is the
    // complete priority order. Negative fixed priorities come first in ascending order, then node
    // listeners from the topmost drawn down to the bottom, then positive fixed priorities in
    // ascending order.
    harness->touch(0, kPoint, TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5:began", "fixed-1:began", "late:began", "front:began",
                                             "under:began", "backChild:began", "back:began", "fixed+1:began",
                                             "fixed+2:began"}));

    // Raising a node's z-order moves its listener up; hidden or detached nodes hear nothing.
    log.clear();
    // With z 10 against front's 1, back rises above front and takes its subtree along, so
    // backChild and back are now both asked before front. The order must follow changes made after
    // the listeners were registered.
    back->setLocalZOrder(10);
    late->setVisible(false);
    under->removeFromParent();
    // Finger 0 was never lifted, so this second press uses another id.
    harness->touch(1, kPoint, TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5:began", "fixed-1:began", "backChild:began", "back:began",
                                             "front:began", "fixed+1:began", "fixed+2:began"}));
}

TEST_F(EngineTest, MultiTouchListenersSeeEveryFingerWithItsId) {
    auto* scene = Scene::create();
    harness->runScene(scene);
    // One inner vector is stored per callback call, so the results show how fingers were grouped
    // into events as well as which ids were seen.
    std::vector<std::vector<int>> began, moved, ended;
    std::vector<Vec2> deltas, starts;
    auto* all = EventListenerTouchAllAtOnce::create();
    auto ids = [](const std::vector<Touch*>& touches) {
        std::vector<int> out;
        for (Touch* t : touches) out.push_back(t->getId());
        return out;
    };
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began.push_back(ids(t)); };
    all->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
        moved.push_back(ids(t));
        // Delta and start location are copied out during the move itself, so they describe this
        // event and not the touch's later state.
        for (Touch* touch : t) {
            deltas.push_back(touch->getDelta());
            starts.push_back(touch->getStartLocation());
        }
    };
    all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { ended.push_back(ids(t)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    // Both presses are queued before a single step, so they arrive in one call as {3, 7}. The ids
    // are the ones given to the harness, not positions in the list.
    harness->queueTouch(3, Vec2(100.f, 100.f), TouchPhase::Began);
    harness->queueTouch(7, Vec2(1000.f, 200.f), TouchPhase::Began);
    harness->step();
    harness->touch(7, Vec2(1010.f, 190.f), TouchPhase::Moved);
    harness->touch(3, Vec2(100.f, 100.f), TouchPhase::Ended);
    harness->touch(7, Vec2(1010.f, 190.f), TouchPhase::Ended);

    // The move lists only finger 7 although finger 3 is still down, and the two ends arrive in
    // separate calls. Finger 7 goes from (1000, 200) to (1010, 190), which gives a delta of (10,
    // -10), while its start location stays where it was first pressed.
    EXPECT_EQ(began, (std::vector<std::vector<int>>{{3, 7}}));
    EXPECT_EQ(moved, (std::vector<std::vector<int>>{{7}}));
    EXPECT_EQ(ended, (std::vector<std::vector<int>>{{3}, {7}}));
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_NEAR(deltas[0].x, 10.f, 1e-3f);
    EXPECT_NEAR(deltas[0].y, -10.f, 1e-3f);
    EXPECT_NEAR(starts[0].x, 1000.f, 1e-3f);
    EXPECT_NEAR(starts[0].y, 200.f, 1e-3f);
}

TEST_F(EngineTest, CustomEventsReachListenersByNameWithTheirData) {
    std::vector<std::string> log;
    int payload = 42;
    auto* first = dispatcher()->addCustomEventListener("onOpenEvent", [&](EventCustom* e) {
        // The user data is an untyped pointer, so sender and listener must agree that it points to
        // an int. It refers to the test's local variable, which stays alive throughout the
        // dispatch.
        log.push_back("first:" + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    dispatcher()->addCustomEventListener("onOpenEvent", [&](EventCustom* e) { log.push_back("second"); });
    dispatcher()->addCustomEventListener("onCloseEvent", [&](EventCustom*) { log.push_back("close"); });
    auto* stopper = EventListenerCustom::create("onOpenEvent", [&](EventCustom* e) {
        log.push_back("stopper");
        e->stopPropagation();
    });
    // Priority 5 places the stopper after the two listeners added by name alone, so stopping there
    // cuts nobody off in the first dispatch.
    dispatcher()->addEventListenerWithFixedPriority(stopper, 5);

    dispatcher()->dispatchCustomEvent("onOpenEvent", &payload);
    EXPECT_EQ(log, (std::vector<std::string>{"first:42", "second", "stopper"}));

    log.clear();
    // Changing the priority of a registered listener reorders it: at -1 it runs first, and the
    // stopped event no longer reaches first or second.
    dispatcher()->setPriority(stopper, -1);
    dispatcher()->dispatchCustomEvent("onOpenEvent", &payload);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper"}));

    log.clear();
    // Removal by name also takes the stopper, which was registered through the fixed-priority
    // call, while the listener for the other event name stays.
    dispatcher()->removeCustomEventListeners("onOpenEvent");
    EXPECT_FALSE(first->isRegistered());
    dispatcher()->dispatchCustomEvent("onOpenEvent", &payload);
    dispatcher()->dispatchCustomEvent("onCloseEvent");
    // Dispatching a name without listeners is allowed and has no effect.
    dispatcher()->dispatchCustomEvent("nobody listens");
    EXPECT_EQ(log, (std::vector<std::string>{"close"}));
    dispatcher()->removeEventListener(first);  // already gone: nothing happens
}

TEST_F(EngineTest, ListenersRemovedDuringTheirEventAreNeverCalledAgain) {
    std::vector<std::string> log;
    // Declared ahead of the handler, which captures the variable by reference and so sees the
    // listener assigned further down by the time the event is dispatched.
    EventListenerCustom* second = nullptr;
    EventListenerCustom* first = dispatcher()->addCustomEventListener("tick", [&](EventCustom*) {
        log.push_back("first");
        dispatcher()->removeEventListener(second);  // a later listener of the same event
        dispatcher()->removeEventListener(first);   // and itself, while running
        // A listener added under the event's own name in mid-dispatch must not join the current
        // round. It first runs in the second dispatch.
        dispatcher()->addCustomEventListener("tick", [&](EventCustom*) { log.push_back("added"); });
    });
    second = dispatcher()->addCustomEventListener("tick", [&](EventCustom*) { log.push_back("second"); });
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "removed ones are skipped, added ones wait";
    dispatcher()->dispatchCustomEvent("tick");
    // The log was not cleared, so "first" is left over from the first dispatch and "added" is the
    // only new entry.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
    // Both removals must really have taken effect, not merely have been skipped: of the three
    // listeners, only the added one is still counted.
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(EngineTest, ATouchHandlerMayDestroyItsOwnNodeAndListeners) {
    auto* scene = Scene::create();
    harness->runScene(scene);
    std::vector<std::string> log;
    auto* button = Node::create();
    scene->addChild(button, 1);
    auto* panel = Node::create();
    scene->addChild(panel, 0);

    auto* listener = EventListenerTouchOneByOne::create();
    // The touch has to travel on to the panel after the button is destroyed, to show that delivery
    // continues past the removed node.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("button");
        // This runs inside the node's own listener, so the dispatcher has to cope with node and
        // listener going away before the handler returns. The claim returned next has no lasting
        // effect: "button:ended" is missing from the expected log.
        button->removeFromParent();  // the scene held the last reference
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { log.push_back("button:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "panel", true, false), panel);

    harness->touch(0, kPoint, TouchPhase::Began);
    harness->touch(0, kPoint, TouchPhase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"button", "panel:began", "panel:ended"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u) << "the destroyed node's listener is gone";
}

// The listener on the higher layer comes before the one on the scene, and for keys it is an
// explicit stopPropagation that ends delivery, not a return value.
TEST_F(EngineTest, KeyListenersHearTheBackKeyUntilOneConsumesIt) {
    auto* scene = Scene::create();
    auto* layer = Node::create();
    scene->addChild(layer, 1);
    harness->runScene(scene);
    std::vector<std::string> log;
    auto* top = EventListenerKeyboard::create();
    // Only releases are handled here. A press finds no handler on this listener and passes on to
    // the one below, hence "below:pressed" as the first entry.
    top->onKeyReleased = [&](KeyCode key, Event* event) {
        log.push_back("top:" + std::to_string(static_cast<int>(key)));
        if (key == KeyCode::Back) event->stopPropagation();
    };
    auto* below = EventListenerKeyboard::create();
    below->onKeyPressed = [&](KeyCode key, Event*) { log.push_back("below:pressed"); };
    below->onKeyReleased = [&](KeyCode key, Event*) { log.push_back("below:released"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(top, layer);
    dispatcher()->addEventListenerWithSceneGraphPriority(below, scene);

    harness->pressKey(KeyCode::Back);
    harness->releaseKey(KeyCode::Back);
    harness->releaseKey(KeyCode::Enter);
    // Releasing Back logs its value 6 and stops at the top listener. Releasing Enter logs 9 and
    // goes on below, and it is delivered even though no press came before it.
    EXPECT_EQ(log, (std::vector<std::string>{"below:pressed", "top:6", "top:9", "below:released"}));
    // Pins the number itself, since the log above spells the key as an integer.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
}

TEST_F(EngineTest, ListenersOfACoveredSceneRestUntilItIsBackOnTop) {
    auto* menu = Scene::create();
    harness->runScene(menu);
    int heard = 0;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](KeyCode, Event*) { ++heard; };
    // The listener stays registered all through the test; only the position of its scene on the
    // director's stack changes.
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, menu);
    harness->director()->pushScene(Scene::create());
    harness->releaseKey(KeyCode::Back);
    // The release made while the menu is covered is lost, not saved up: after the pop one more
    // release brings the count to 1, not 2.
    EXPECT_EQ(heard, 0);
    harness->director()->popScene();
    harness->releaseKey(KeyCode::Back);
    EXPECT_EQ(heard, 1);
}

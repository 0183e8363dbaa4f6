/*
 * Checks what actions do to nodes as simulated time passes. A test starts actions on a node, moves
 * the clock with advance() and compares the node's state, the callback counts or the number of
 * actions left. Actions progress only while their node is in a running scene, so most tests build
 * a Stage on the fixture's harness first; the last one starts without a scene to check that rule.
 * Callbacks capture local counters by reference, so those must outlive the actions.
 */
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

// A scene with one running node at (100, 100).
struct Stage {
    // The scene's child list keeps the node alive; the two raw pointers own nothing. A test that
    // takes the node out of the scene must hold its own reference.
    explicit Stage(testsupport::EngineHarness& harness) {
        scene = Scene::create();
        node = Node::create();
        node->setPosition(100.f, 100.f);
        scene->addChild(node);
        harness.runScene(scene);
    }
    Scene* scene;
    Node* node;
};

}  // namespace

// Action runners made ahead (eaten food flying into heads) run every action as runners made on demand
// do, more nodes than were reserved for still run theirs, and the runners serve again once done.
TEST(EngineActions, ReservedRunnersRunEveryActionBelowAndPastTheReserve) {
    constexpr int kNodes = 6;
    // For six nodes these are no reserve, one that runs out after two, and one with runners to
    // spare.
    for (size_t reserved : {size_t{0}, size_t{2}, size_t{16}}) {
        SCOPED_TRACE(reserved);
        testsupport::EngineHarness h;
        auto* scene = Scene::create();
        h.runScene(scene);
        h.director()->getActionManager()->reserve(reserved);
        std::vector<Node*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(Node::create());
            scene->addChild(nodes.back());
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            int landed = 0;
            for (int i = 0; i < kNodes; ++i) {
                // The target shifts by 10 between rounds, so a node left where the first round put
                // it fails: node 2 goes to x 20, then to x 30.
                Vec2 target(10.f * static_cast<float>(i + round), 20.f);
                nodes[i]->runAction(Sequence::create(MoveTo::create(0.25f, target), CallFunc::create([&] { ++landed; })));
            }
            nodes[0]->runAction(RotateBy::create(0.25f, 90.f));  // a second one beside the first
            h.advance(0.5f);
            EXPECT_EQ(landed, kNodes);
            for (int i = 0; i < kNodes; ++i) {
                EXPECT_EQ(nodes[i]->getPosition(), Vec2(10.f * static_cast<float>(i + round), 20.f));
                EXPECT_EQ(h.director()->getActionManager()->getNumberOfRunningActionsInTarget(nodes[i]), 0u);
            }
            // RotateBy adds to the current angle, so the rounds end at 90 and 180.
            EXPECT_FLOAT_EQ(nodes[0]->getRotation(), 90.f * static_cast<float>(round + 1));
        }
    }
}

TEST_F(EngineTest, IntervalActionsEndExactlyOnTheirTarget) {
    Stage stage(*harness);
    Node* node = stage.node;
    node->setOpacity(0);
    node->runAction(MoveTo::create(0.5f, Vec2(300.f, -20.f)));
    node->runAction(RotateBy::create(1.f, 450.f));
    node->runAction(FadeIn::create(0.75f));
    node->runAction(ScaleTo::create(0.25f, 2.f));
    // The four actions run side by side. After 0.25 s the move has done half of its 0.5 s, 100 +
    // 200 / 2 = 200, and the scaling has just finished.
    harness->advance(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 200.f) << "half way";
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    // 1.25 s in all is past the longest action; the surplus must not carry values beyond their
    // targets, and 450 degrees is not reduced to 90.
    harness->advance(1.f);
    EXPECT_EQ(node->getPosition(), Vec2(300.f, -20.f));
    EXPECT_FLOAT_EQ(node->getRotation(), 450.f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // MoveBy starts from where the node now stands: (300 - 50, -20 + 10) = (250, -10).
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(-50.f, 10.f)), FadeOut::create(0.5f), nullptr));
    harness->advance(2.f);
    EXPECT_EQ(node->getPosition(), Vec2(250.f, -10.f));
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(EngineTest, SequenceEndingInACallBackCallsItExactlyOnce) {
    const float frameLengths[] = {1.f / 64.f, 0.1f, 5.f};  // small frames, and one frame past the whole sequence
    for (float dt : frameLengths) {
        SCOPED_TRACE(dt);
        Stage stage(*harness);
        int calls = 0;
        // Starts at a value no opacity has, so a callback that was not called cannot pass as 0.
        float opacityAtCall = -1.f;
        Node* node = stage.node;
        node->runAction(Sequence::create(FadeIn::create(1.f), FadeOut::create(1.f), CallFunc::create([&] {
                                             ++calls;
                                             opacityAtCall = node->getOpacity();
                                         })));
        // The sequence lasts 2 s. With frames of 5 s the first one must finish both fades and make
        // the call, and later frames must not repeat it.
        harness->advance(6.f, dt);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(opacityAtCall, 0.f) << "the fades are finished before the call";
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(EngineTest, RemoveSelfTakesTheNodeOutAtTheEnd) {
    Stage stage(*harness);
    // Removal drops the scene's reference; without this one the checks after it could read a
    // destroyed node.
    RefPtr<Node> node(stage.node);
    int after = 0;
    node->runAction(Sequence::create(FadeOut::create(0.5f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    harness->advance(0.25f);
    EXPECT_EQ(node->getParent(), stage.scene);
    harness->advance(0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(stage.scene->getChildrenCount(), 0u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "removed with clean-up";
    EXPECT_EQ(after, 0) << "the clean-up stopped the rest of the sequence";
    EXPECT_EQ(node->getReferenceCount(), 1u) << "nothing but this test holds it";
}

TEST_F(EngineTest, ACallBackMayStopItsOwnSequence) {
    Stage stage(*harness);
    Node* node = stage.node;
    int later = 0;
    // The stop comes from inside the running sequence, which has to get through its own callback
    // and then go no further. An unchanged position shows that the move after it did not start.
    node->runAction(Sequence::create(CallFunc::create([node] { node->stopAllActions(); }),
                                     MoveBy::create(1.f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++later; })));
    harness->advance(2.f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 100.f));
}

TEST_F(EngineTest, RepeatsRunTheirActionRoundAfterRound) {
    Stage stage(*harness);
    Node* node = stage.node;
    int forever = 0, counted = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++forever; }))));
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.5f, Vec2(1.f, 0.f)), CallFunc::create([&] { ++counted; })), 3));
    // 1 s holds four rounds of 0.25 s and two of 0.5 s. After 3 s the endless action stands at 12,
    // while the counted one stopped at 3 and moved the node by 3 x 1.
    harness->advance(1.f);
    EXPECT_EQ(forever, 4);
    EXPECT_EQ(counted, 2);
    harness->advance(2.f);
    EXPECT_EQ(forever, 12);
    EXPECT_EQ(counted, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 103.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "only the endless one is left";
    // Long frames keep the rhythm: 1 s in frames of 0.3 s gives four rounds of 0.25 s.
    node->stopAllActions();
    forever = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++forever; }))));
    // 1.2 s holds four whole rounds, the last ending at 1 s, and 0.2 s of a fifth.
    harness->advance(1.2f, 0.3f);
    EXPECT_EQ(forever, 4);
}

TEST_F(EngineTest, ActionsAreStoppedAndFoundByTag) {
    Stage stage(*harness);
    Node* node = stage.node;
    Action* move = MoveBy::create(1.f, Vec2(100.f, 0.f));
    move->setTag(5);
    node->runAction(move);
    node->runAction(RotateBy::create(1.f, 90.f));
    EXPECT_EQ(node->getActionByTag(5), move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    harness->advance(0.5f);
    // Stopping leaves the node where half the move took it, 100 + 50 = 150. The rotation has no
    // such tag and runs on to 90.
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    harness->advance(1.f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 150.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
}

TEST_F(EngineTest, ActionsWaitWhileTheirNodeIsNotRunning) {
    // No parent holds this node yet, so the test must.
    RefPtr<Node> node(Node::create());
    node->runAction(MoveBy::create(1.f, Vec2(10.f, 0.f)));
    harness->advance(2.f);
    EXPECT_EQ(node->getPosition(), Vec2());
    auto* scene = Scene::create();
    // Joining a scene that is then run lets the waiting move go ahead, and the 2 s spent outside
    // have not used it up.
    scene->addChild(node.get());
    harness->runScene(scene);
    harness->advance(2.f);
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 0.f));
}

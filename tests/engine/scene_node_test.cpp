/*
 * Builds small node trees and checks how they are ordered, transformed, coloured, entered, left
 * and freed. The helper nodes report through pointers to lists or counters owned by the test,
 * which must be set before the engine draws, enters or destroys the node. Many tests depend on
 * when references go: a created node is also held by the frame's pool until a step drains it, so
 * tests retain what must last longer and step when they want a tree to be the only owner.
 * Attaching a node to a running scene starts its timers and actions, and detaching stops them,
 * with cleanup deciding whether they survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/base/RefValue.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;
using testsupport::EngineHarness;
using testsupport::EngineTest;

namespace {

// Writes its name into a shared list when drawn, so that tests can read the drawing order.
class RecordingNode : public Node {
public:
    ENGINE_CREATE_FUNC(RecordingNode)
    bool init(const std::string& name, std::vector<std::string>* drawn) {
        setName(name);
        _drawn = drawn;
        return true;
    }
    // Adds nothing to the draw list and ignores the transform; only the order of the calls matters
    // here.
    void draw(DrawList&, const AffineTransform&) override { _drawn->push_back(getName()); }

private:
    // Borrowed from the test and used without a check, so it must be set through init and outlive
    // the last draw.
    std::vector<std::string>* _drawn = nullptr;
};

// Writes the hooks the engine calls into a shared list.
struct Hooks : Node {
    ENGINE_CREATE_FUNC(Hooks)
    std::vector<std::string>* events = nullptr;
    // Recorded after the base call, so the entry stands for a node that has fully entered. events
    // must be set before the node joins a running scene.
    void onEnter() override {
        Node::onEnter();
        events->push_back("enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        events->push_back("finish");
    }
    // Recorded before the base call, while the node has not yet left.
    void onExit() override {
        events->push_back("exit");
        Node::onExit();
    }
};

// Holds a sibling and takes it off their shared parent when it goes, as a snake takes its trail off the world
// it lives in.
struct SiblingRemover : Node {
    ENGINE_CREATE_FUNC(SiblingRemover)
    Node* sibling = nullptr;
    int* destroyed = nullptr;
    // Takes one reference of its own, which the destructor gives back. It keeps the sibling valid
    // even if the parent drops it first.
    void hold(Node* node) {
        sibling = node;
        sibling->retain();
    }
    ~SiblingRemover() override {
        if (sibling) {
            // Removal comes before the release: the reference held here may be the last one, and
            // releasing first could leave a dead pointer to call.
            sibling->removeFromParent();
            sibling->release();
        }
        ++*destroyed;
    }
};

struct Counted : Node {
    ENGINE_CREATE_FUNC(Counted)
    int* destroyed = nullptr;
    // The counter must be set before the node goes, as it is written without a check.
    ~Counted() override { ++*destroyed; }
};

// Lists the children in stored order, which a visit may have sorted since they were added.
std::vector<std::string> childNames(const Node* node) {
    std::vector<std::string> names;
    for (const Node* child : node->getChildren()) names.push_back(child->getName());
    return names;
}

// Rotation and scaling go through float maths, so each coordinate may be off by up to 0.001.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace

TEST_F(EngineTest, ChildrenDrawByZOrderThenInsertionAroundTheirParent) {
    std::vector<std::string> drawn;
    auto* parent = RecordingNode::create("parent", &drawn);
    struct Child { const char* name; int z; };
    // Each name gives the insertion order by its letter and the z-order by its number, so an
    // expected list can be read directly.
    const Child children[] = {{"a3", 3}, {"b-1", -1}, {"c0", 0}, {"d3", 3}, {"e-1", -1}, {"f0", 0}};
    for (const Child& c : children) parent->addChild(RecordingNode::create(c.name, &drawn), c.z);

    DrawList list;
    parent->visit(list, AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"b-1", "e-1", "parent", "c0", "f0", "a3", "d3"}));
    // The visit sorts the stored list itself, not a copy. The parent is missing here since it is
    // drawn between its children but is not one of them.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b-1", "e-1", "c0", "f0", "a3", "d3"}));

    // A new z-order puts the child last among its new equals.
    parent->getChildByName("a3")->setLocalZOrder(0);
    drawn.clear();
    parent->visit(list, AffineTransform::identity());
    // The sequence is the same as before, but for a new reason: a3 now has z 0 and stands behind
    // c0 and f0. Had it kept its insertion place, it would come before c0.
    EXPECT_EQ(drawn, (std::vector<std::string>{"b-1", "e-1", "parent", "c0", "f0", "a3", "d3"}));
    parent->getChildByName("c0")->setLocalZOrder(0);  // unchanged z: nothing moves
    parent->getChildByName("d3")->setLocalZOrder(-5);
    drawn.clear();
    parent->visit(list, AffineTransform::identity());
    // c0 still leads f0 and a3; if setting the same z counted as a change, it would have moved
    // behind them.
    EXPECT_EQ(drawn, (std::vector<std::string>{"d3", "b-1", "e-1", "parent", "c0", "f0", "a3"}));
}

TEST_F(EngineTest, ClearedReorderFlagKeepsInsertionOrder) {
    std::vector<std::string> drawn;
    auto* layer = RecordingNode::create("layer", &drawn);
    layer->addChild(RecordingNode::create("first", &drawn), 2);
    layer->addChild(RecordingNode::create("second", &drawn), 1);
    EXPECT_TRUE(layer->isReorderChildDirty());
    // A visit sorts only while the flag is set, so clearing it freezes the order of insertion,
    // even though first has the higher z.
    layer->setReorderChildDirty(false);
    DrawList list;
    layer->visit(list, AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"layer", "first", "second"}));
}

TEST_F(EngineTest, ChildrenAreFoundByTagAndName) {
    auto* scene = Scene::create();
    auto* a = Node::create();
    auto* b = Node::create();
    auto* grandchild = Node::create();
    scene->addChild(a, 0, 10);
    scene->addChild(b, 0, "bee");
    a->addChild(grandchild, 0, 20);

    EXPECT_EQ(scene->getChildByTag(10), a);
    EXPECT_EQ(scene->getChildByName("bee"), b);
    EXPECT_EQ(scene->getChildByTag(20), nullptr) << "direct children only";
    EXPECT_EQ(scene->getChildByTag(99), nullptr);
    // The harness helpers search the whole subtree, unlike the node's own lookups above.
    EXPECT_EQ(EngineHarness::findByTag(scene, 20), grandchild);
    EXPECT_EQ(EngineHarness::findByName(scene, "bee"), b);

    scene->removeChildByTag(10);
    EXPECT_EQ(scene->getChildByTag(10), nullptr);
    // Reading the removed node is possible because no step has run yet, so the pool still holds
    // it.
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(EngineTest, RemovalWithCleanupCancelsTimersAndActionsOfTheSubtree) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        auto* scene = Scene::create();
        harness->runScene(scene);
        // Held by the test, since the node must outlive its removal from the scene; the child is
        // kept by the node.
        RefPtr<Node> node(Node::create());
        auto* child = Node::create();
        node->addChild(child);
        scene->addChild(node.get());

        int ticks = 0, childTicks = 0;
        node->schedule([&](float) { ++ticks; }, 0.f, "tick");
        child->schedule([&](float) { ++childTicks; }, 0.f, "tick");
        // Ten seconds is far longer than the steps below, so the action cannot finish by itself
        // and its count depends on cleanup alone.
        child->runAction(MoveBy::create(10.f, Vec2(100.f, 0.f)));
        harness->step(2);
        EXPECT_EQ(ticks, 2);
        EXPECT_EQ(childTicks, 2);

        node->removeFromParentAndCleanup(cleanup);
        EXPECT_FALSE(node->isRunning());
        EXPECT_FALSE(child->isRunning());
        Vec2 where = child->getPosition();
        harness->step(3);
        EXPECT_EQ(ticks, 2) << "a node out of the running scene does not tick";
        EXPECT_EQ(child->getPosition(), where);
        // Without cleanup the action is still there but paused, which is why the position did not
        // move either.
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(node->isScheduled("tick"), !cleanup);

        // Back in the scene, what survived resumes.
        scene->addChild(node.get());
        harness->step(1);
        // Survivors go on from where they stopped: the three steps spent outside are not made up,
        // so the count is 2 + 1 = 3.
        EXPECT_EQ(ticks, cleanup ? 2 : 3);
        EXPECT_EQ(childTicks, cleanup ? 2 : 3);
        // The second round needs a Director with nothing left over from the first.
        harness->director()->reset();
        harness->useBackend("none");
    }
}

TEST_F(EngineTest, TimersOfANodeWaitUntilItRuns) {
    RefPtr<Node> node(Node::create());
    int calls = 0;
    // Scheduled on a node outside any scene, the timer is accepted but paused; it is not lost and
    // does not fire late for the steps that pass meanwhile.
    node->scheduleOnce([&](float) { ++calls; }, 0.f, "once");
    harness->step(3);
    EXPECT_EQ(calls, 0);
    auto* scene = Scene::create();
    scene->addChild(node.get());
    harness->runScene(scene);
    EXPECT_TRUE(node->isRunning());
    harness->step(1);
    EXPECT_EQ(calls, 1);
    harness->step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, TransformsPlaceAnchorRotateAndScale) {
    auto* parent = Node::create();
    parent->setPosition(100.f, 50.f);
    auto* node = Node::create();
    node->setContentSize(Size(40.f, 20.f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10.f, 10.f);
    parent->addChild(node);

    // The anchor (the content's centre) sits at the position.
    expectNear(node->convertToWorldSpace(Vec2(20.f, 10.f)), Vec2(110.f, 60.f));
    // The AR form measures from the anchor, so its origin is the node's position: (100, 50) + (10,
    // 10) = (110, 60).
    expectNear(node->convertToWorldSpaceAR(Vec2()), Vec2(110.f, 60.f));
    // The box is in the parent's space: the position (10, 10) less half the size, (20, 10), gives
    // (-10, 0).
    expectNear(node->getBoundingBox().origin, Vec2(-10.f, 0.f));

    // 90 degrees clockwise: local +x points down the screen's y-up axis (towards -y).
    node->setRotation(90.f);
    expectNear(node->convertToWorldSpaceAR(Vec2(10.f, 0.f)), Vec2(110.f, 50.f));
    Rect box = node->getBoundingBox();
    // The quarter turn swaps the sides of the 40x20 content.
    EXPECT_NEAR(box.size.width, 20.f, 1e-3f);
    EXPECT_NEAR(box.size.height, 40.f, 1e-3f);

    node->setRotation(0.f);
    node->setScale(2.f, 3.f);
    // Each axis is scaled about the anchor: (110 + 1 * 2, 60 + 1 * 3) = (112, 63).
    expectNear(node->convertToWorldSpaceAR(Vec2(1.f, 1.f)), Vec2(112.f, 63.f));
    Vec2 world(123.f, 45.f);
    expectNear(node->convertToWorldSpace(node->convertToNodeSpace(world)), world);
    expectNear(node->convertToNodeSpaceAR(Vec2(110.f, 60.f)), Vec2());

    // Ignoring the anchor for positioning puts the lower-left corner at the position.
    node->setScale(1.f);
    node->setIgnoreAnchorPointForPosition(true);
    // With the anchor still in use the corner would be at (90, 50), half the content size lower
    // and to the left.
    expectNear(node->convertToWorldSpace(Vec2()), Vec2(110.f, 60.f));
}

TEST_F(EngineTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    child->setColor(Color3B(200, 100, 50));
    parent->setOpacity(128);
    parent->setColor(Color3B(128, 255, 0));
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 50));

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Integer maths that rounds down: 16384 / 255 gives 64. For red, 200 * 128 / 255 gives 100.
    EXPECT_EQ(child->getDisplayedOpacity(), 128 * 128 / 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200 * 128 / 255, 100, 0));
    EXPECT_EQ(child->getOpacity(), 128) << "the child's own value is kept";

    // A child added later picks up the cascade, and a change of the parent reaches it.
    auto* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    parent->setOpacity(0);
    EXPECT_EQ(late->getDisplayedOpacity(), 0);
    parent->setCascadeOpacityEnabled(false);
    // Switching the cascade off must refresh the children too, giving back their own value
    // although the parent's opacity is still 0.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

TEST_F(EngineTest, UserObjectIsKeptAliveByTheNode) {
    RefPtr<Node> node(Node::create());
    Integer* value = Integer::create(7);
    node->setUserObject(value);
    harness->step(2);  // the pool lets go of its reference
    ASSERT_EQ(node->getUserObject(), value);
    EXPECT_EQ(static_cast<Integer*>(node->getUserObject())->getValue(), 7);
    // The single reference is the node's, so the node retains the object and nothing else does.
    EXPECT_EQ(value->getReferenceCount(), 1u);
}

TEST_F(EngineTest, EnterAndExitHooksFollowTheRunningScene) {
    std::vector<std::string> events;
    auto* scene = Scene::create();
    harness->runScene(scene);
    auto* node = Hooks::create();
    node->events = &events;
    scene->addChild(node);
    // Both hooks run inside addChild when the parent is already running; no step is needed.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "finish"}));
    EXPECT_TRUE(node->isRunning());
    harness->runScene(Scene::create());
    // Only the list is read from here on, as the node may have gone with its scene.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "finish", "exit"}));
}

TEST_F(EngineTest, AParentGoingFreesEachChildOnceWhenAChildRemovesASiblingOnTheWayOut) {
    int destroyed = 0;
    Node* parent = Node::create();
    // Without this reference the parent would go when the pool is drained, before the release that
    // the test is about.
    parent->retain();
    // Both orders: the sibling released before and after the child that removes it.
    Counted* before = Counted::create();
    before->destroyed = &destroyed;
    auto* remover = SiblingRemover::create();
    remover->destroyed = &destroyed;
    Counted* after = Counted::create();
    after->destroyed = &destroyed;
    parent->addChild(before);
    parent->addChild(remover);
    parent->addChild(after);
    remover->hold(after);
    harness->step(2);  // the pool lets go; only the parent holds them now
    parent->release();
    // One count each for before, remover and after. A child freed twice would raise the count, and
    // one that leaked would lower it.
    EXPECT_EQ(destroyed, 3);

    destroyed = 0;
    parent = Node::create();
    parent->retain();
    before = Counted::create();
    before->destroyed = &destroyed;
    remover = SiblingRemover::create();
    remover->destroyed = &destroyed;
    parent->addChild(before);
    parent->addChild(remover);
    // Here the parent may let go of the sibling first; the remover's reference then keeps it alive
    // until the remover itself is destroyed.
    remover->hold(before);
    harness->step(2);
    parent->release();
    EXPECT_EQ(destroyed, 2);
}

namespace {

TEST_F(EngineTest, RemovingSeveralChildrenAtOnceKeepsTheOthersInOrderAndFreesEachOnce) {
    auto* scene = Scene::create();
    harness->runScene(scene);
    RefPtr<Node> parent(Node::create());
    scene->addChild(parent.get());
    int destroyed = 0;
    std::vector<Node*> children;
    for (int i = 0; i < 6; ++i) {
        Counted* child = Counted::create();
        child->destroyed = &destroyed;
        child->setName("c" + std::to_string(i));
        // An empty timer, there only so that isScheduled can tell which children were cleaned up.
        child->schedule([](float) {}, 0.f, "tick");
        parent->addChild(child);
        children.push_back(child);
    }
    // One that leaves removes a sibling on its way out, as a snake takes its trail off the world.
    auto* remover = SiblingRemover::create();
    remover->destroyed = &destroyed;
    remover->setName("remover");
    parent->addChild(remover);
    // c5 now has two owners, the parent and the remover, and goes only when both have let go.
    remover->hold(children[5]);
    harness->step();  // the pool lets go of the creations

    RefPtr<Node> stranger(Node::create());
    // The list mixes real children with a node of no parent and a null; both of these must be
    // skipped without disturbing the rest.
    parent->removeChildren({children[1], stranger.get(), children[3], remover, nullptr}, true);
    // c5 is still listed because the remover, though detached, has not been destroyed yet. The
    // pointers to removed children stay usable until the next step.
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"c0", "c2", "c4", "c5"}));
    EXPECT_FALSE(children[1]->isRunning());
    EXPECT_EQ(children[1]->getParent(), nullptr);
    EXPECT_FALSE(children[1]->isScheduled("tick")) << "removed with clean-up";
    EXPECT_TRUE(children[0]->isScheduled("tick"));
    EXPECT_EQ(destroyed, 0) << "freed with the frame's pool, not while the list is cut";

    harness->step();
    EXPECT_EQ(destroyed, 4) << "c1, c3, the remover, and c5 that it took along";
    // The remover's destructor took c5 out of the list during that step.
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"c0", "c2", "c4"}));
    parent->removeChildren({}, true);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    // Listed out of child order, and one twice.
    parent->removeChildren({children[4], children[0], children[4]}, true);
    // The repeated c4 is removed once, and the order of the request does not matter.
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"c2"}));
    harness->step();
    EXPECT_EQ(destroyed, 6);
    parent->removeAllChildren();
    // No step comes before this check: c2 is freed within removeAllChildren, while removeChildren
    // leaves its nodes to the pool.
    EXPECT_EQ(destroyed, 7);
}

}  // namespace

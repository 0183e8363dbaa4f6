/*
 * Sends touches to a menu with one three-faced button and checks when it activates, which face it
 * shows and which touches reach other nodes. The fixture keeps plain pointers to the nodes and
 * counts activations in the item's callback, so most tests are a gesture followed by a look at the
 * counter or at face visibility. Later tests add overlapping, rotated and toggle items to the same
 * menu. The menu sits at the origin, so item positions are also scene positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"

using namespace engine;
using testsupport::EngineTest;
using testsupport::TouchPhase;

namespace {

Sprite* face(float width, float height) {
    return Sprite::createWithTexture(Texture2D::create(static_cast<int>(width), static_cast<int>(height)));
}

// One 100 x 50 button centred at (200, 200) in a menu at the origin, on a running scene.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        normal = face(100, 50);
        pressed = face(100, 50);
        disabled = face(100, 50);
        item = MenuItemSprite::create(normal, pressed, disabled, [this](Ref* sender) {
            ++activations;
            lastSender = sender;
        });
        item->setPosition(kItemCentre);
        // The null ends the list of items.
        menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2());
        // Order 1 leaves room for a node at order 0 beneath the menu, which the swallowing test
        // needs.
        scene->addChild(menu, 1);
        harness->runScene(scene);
    }

    // Checks both faces, so showing the pressed face on top of a normal one that is still visible
    // does not pass.
    bool showsPressed() const { return pressed->isVisible() && !normal->isVisible(); }

    static constexpr Vec2 kItemCentre{200.f, 200.f};
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemSprite* item = nullptr;
    Sprite* normal = nullptr;
    Sprite* pressed = nullptr;
    Sprite* disabled = nullptr;
    int activations = 0;
    Ref* lastSender = nullptr;
};

// One gesture and the number of activations it must cause. It needs at least two points; with
// exactly two, nothing is sent between Began and Ended.
struct TouchPath {
    const char* name;
    std::vector<Vec2> points;  // began at the first, moved through the middle ones, ended at the last
    int activations;
};

TEST_F(MenuTest, ATouchActivatesOnlyWhenItEndsOnTheItem) {
    const Vec2 on = kItemCentre;
    // The item reaches from (150, 175) to (250, 225), so this point, (249, 224), is one unit
    // inside its top right corner. The next one, (280, 200), is 30 past the right edge.
    const Vec2 edge = kItemCentre + Vec2(49.f, 24.f);
    const Vec2 off = kItemCentre + Vec2(80.f, 0.f);
    const std::vector<TouchPath> paths = {
        {"tap", {on, on}, 1},
        {"tap near the corner", {edge, edge}, 1},
        {"small wobble", {on, on + Vec2(10.f, 5.f), on + Vec2(10.f, 5.f)}, 1},
        {"drag off", {on, off, off}, 0},
        {"drag off and back", {on, off, on, on}, 1},
        {"begins beside the item", {off, on, on}, 0},
    };
    for (const TouchPath& path : paths) {
        SCOPED_TRACE(path.name);
        activations = 0;
        harness->touch(0, path.points.front(), TouchPhase::Began);
        // Writing i + 1 < size rather than i < size - 1 keeps the unsigned arithmetic from
        // wrapping on an empty path.
        for (size_t i = 1; i + 1 < path.points.size(); ++i) harness->touch(0, path.points[i], TouchPhase::Moved);
        harness->touch(0, path.points.back(), TouchPhase::Ended);
        EXPECT_EQ(activations, path.activations);
        // Whatever the path, the item must end unselected and the menu waiting, otherwise one path
        // would affect the next.
        EXPECT_FALSE(item->isSelected());
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    }
    EXPECT_EQ(lastSender, item);
}

TEST_F(MenuTest, ThePressedFaceFollowsTheFinger) {
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    harness->touch(0, kItemCentre, TouchPhase::Began);
    EXPECT_TRUE(showsPressed());
    harness->touch(0, kItemCentre + Vec2(300.f, 0.f), TouchPhase::Moved);
    EXPECT_FALSE(showsPressed());
    EXPECT_TRUE(normal->isVisible());
    harness->touch(0, kItemCentre, TouchPhase::Moved);
    EXPECT_TRUE(showsPressed());
    // The finger is on the item and the pressed face shows, so an Ended here would activate;
    // Cancelled must restore the face without calling back.
    harness->touch(0, kItemCentre, TouchPhase::Cancelled);
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, NothingDisabledOrHiddenActivates) {
    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    Node* holder = Node::create();
    scene->addChild(holder);
    // The cases run in order on the same menu. The last one moves the menu under holder and its
    // undo only shows holder again, so a case added after it would find the menu there.
    const std::vector<Case> cases = {
        {"disabled item", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"hidden item", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"hidden menu", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"hidden ancestor",
         [&] {
             // Removal drops the parent's reference, which could be the last one. The extra
             // reference keeps the menu alive until holder has taken its own.
             menu->retain();
             menu->removeFromParent();
             holder->addChild(menu);
             menu->release();
             holder->setVisible(false);
         },
         [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activations = 0;
        c.apply();
        harness->tap(kItemCentre);
        EXPECT_EQ(activations, 0);
        c.undo();
        harness->tap(kItemCentre);
        // The counter was still 0 after the blocked tap, so exactly 1 means the item reacted to
        // the second tap alone.
        EXPECT_EQ(activations, 1) << "works again once undone";
    }
}

TEST_F(MenuTest, ADisabledItemShowsItsDisabledFace) {
    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    item->setEnabled(true);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(disabled->isVisible());
}

TEST_F(MenuTest, ASwallowingMenuHidesItsTouchesFromTheLayersBelow) {
    Node* below = Node::create();
    scene->addChild(below, 0);
    int belowBegan = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++belowBegan;
        return true;
    };
    // Scene graph priority offers the touch to what is drawn on top first, so the menu at order 1
    // comes before this node at order 0.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    EXPECT_TRUE(menu->isSwallowTouches());
    harness->tap(kItemCentre);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(belowBegan, 0);

    harness->tap(kItemCentre + Vec2(300.f, 0.f));
    EXPECT_EQ(belowBegan, 1) << "a touch beside every item is not the menu's";

    menu->setSwallowTouches(false);
    harness->tap(kItemCentre);
    EXPECT_EQ(activations, 2);
    // Without swallowing, one tap reaches both: the item activates a second time and the node
    // below sees its second touch.
    EXPECT_EQ(belowBegan, 2);
}

TEST_F(MenuTest, TheTopmostOfOverlappingItemsTakesTheTouch) {
    int topActivations = 0;
    auto* top = MenuItemSprite::create(face(100, 50), nullptr, [&](Ref*) { ++topActivations; });
    // The new item covers x from 200 to 300 and the old one 150 to 250. The tap at 225 hits both,
    // so order decides; the tap at 175 hits only the old one.
    top->setPosition(kItemCentre + Vec2(50.f, 0.f));
    menu->addChild(top, 1);
    harness->tap(kItemCentre + Vec2(25.f, 0.f));
    EXPECT_EQ(topActivations, 1);
    EXPECT_EQ(activations, 0);
    harness->tap(kItemCentre - Vec2(25.f, 0.f));
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, ARotatedItemIsHitWhereItIsDrawn) {
    auto* wide = MenuItemSprite::create(face(200, 20), nullptr, [this](Ref*) { ++activations; });
    wide->setPosition(Vec2(600.f, 400.f));
    wide->setRotation(90.f);
    menu->addChild(wide);
    // Turned by 90 degrees, the 200 x 20 item covers x from 590 to 610 and y from 300 to 500.
    // Unturned it would cover x from 500 to 700 and y from 390 to 410, so each tap is inside just
    // one of the two.
    harness->tap(Vec2(600.f, 480.f));  // inside once turned upright, outside the unturned rectangle
    EXPECT_EQ(activations, 1);
    harness->tap(Vec2(680.f, 400.f));  // the reverse
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenu) {
    item->setCallback([this](Ref*) {
        ++activations;
        // This runs while the menu is still handling the touch that triggered it, so the menu must
        // cope with being removed halfway. The two steps at the end run further frames without it.
        menu->removeFromParent();
    });
    harness->tap(kItemCentre);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    harness->step(2);
}

TEST_F(MenuTest, AToggleStepsThroughItsFacesAndReportsTheNewIndex) {
    std::vector<unsigned> seen;
    std::vector<MenuItem*> faces;
    // The faces are 60, 70 and 80 wide, so the content size checked below shows which one the
    // toggle has adopted.
    for (int i = 0; i < 3; ++i) faces.push_back(MenuItemSprite::create(face(60.f + 10.f * i, 40), nullptr));
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, faces);
    ASSERT_NE(toggle, nullptr);
    toggle->setPosition(Vec2(800.f, 500.f));
    menu->addChild(toggle);

    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    for (int i = 0; i < 4; ++i) harness->tap(Vec2(800.f, 500.f));
    // The index moves on before the callback runs, so the first tap reports 1. The third wraps
    // from 2 to 0 and the fourth reports 1 again.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), faces[1]);
    EXPECT_EQ(faces[1]->getParent(), toggle);
    // Reading this face relies on the toggle keeping its hidden faces alive although they are not
    // its children.
    EXPECT_EQ(faces[0]->getParent(), nullptr) << "only the shown face is a child";
    EXPECT_EQ(toggle->getContentSize(), faces[1]->getContentSize());

    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getSelectedItem(), faces[2]);
    toggle->setSelectedIndex(7);
    // The index is not wrapped: 7 modulo 3 would have selected face 1.
    EXPECT_EQ(toggle->getSelectedIndex(), 2u) << "an index past the faces is ignored";
    EXPECT_EQ(seen.size(), 4u) << "setting the index is not a tap";

    toggle->setEnabled(false);
    harness->tap(Vec2(800.f, 500.f));
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(MenuTest, AToggleKeepsChildrenTheGameAddedWhenItChangesFace) {
    auto* toggle = MenuItemToggle::createWithCallback(nullptr, MenuItemSprite::create(face(50, 50), nullptr),
                                                      MenuItemSprite::create(face(50, 50), nullptr), nullptr);
    ASSERT_NE(toggle, nullptr);
    Sprite* badge = face(10, 10);
    toggle->addChild(badge, 1);
    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(0);
    EXPECT_EQ(badge->getParent(), toggle);
    // The two children are the badge and the one face shown, so each change must remove the old
    // face alone and not clear all children.
    EXPECT_EQ(toggle->getChildrenCount(), 2u);
}

// Uses no fixture, so it sets up its own harness. A list holding only a null counts as having no
// faces, just like an empty one.
TEST(MenuItemToggleCreate, RefusesToBeBuiltWithoutFaces) {
    testsupport::EngineHarness harness;
    EXPECT_EQ(MenuItemToggle::createWithCallback(nullptr, std::vector<MenuItem*>{}), nullptr);
    EXPECT_EQ(MenuItemToggle::createWithCallback(nullptr, std::vector<MenuItem*>{nullptr}), nullptr);
}

}  // namespace

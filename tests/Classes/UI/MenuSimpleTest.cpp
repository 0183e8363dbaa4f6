// The simple menu of the shop's rows: a tap fires, a drag of 20 points does not, a press outside the
// table's window is refused, the item activated last is kept and may or may not be touched again.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "UI/MenuSimple.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"

namespace {

using testsupport::TouchPhase;

// The table serves just as a window to clip against. With no rows there is never a cell to ask
// for, so returning null is enough.
class NoRows : public engine::TableViewDataSource {
public:
    engine::TableViewCell* tableCellAtIndex(engine::TableView*, ssize_t) override { return nullptr; }
    ssize_t numberOfCellsInTableView(engine::TableView*) override { return 0; }
};

class MenuSimpleTest : public lobbytest::LobbyTest {
protected:
    // A 200 x 100 table window at (100, 100), and a menu with two 80 x 80 items centred at (150, 150) and
    // (250, 180); the second reaches 40 points over the window's top edge.
    void SetUp() override {
        LobbyTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        // At its position of (100, 100) the window covers x from 100 to 300 and y from 100 to 200.
        table = engine::TableView::create(&rows, engine::Size(200.f, 100.f));
        table->setPosition(100.f, 100.f);
        scene->addChild(table);
        menu = MenuSimple::create(false);
        // With the menu at the origin, the item positions are also scene coordinates, and the
        // tests can touch them directly.
        menu->setPosition(engine::Vec2());
        menu->setClipNode(table);
        first = item(engine::Vec2(150.f, 150.f), &firstTaps);
        second = item(engine::Vec2(250.f, 180.f), &secondTaps);
        // The menu lies one level above the table, so it is in front where the two overlap.
        scene->addChild(menu, 1);
        harness->runScene(scene);
    }
    // The faces carry no picture, so their size is set by hand to give the item an 80 x 80 touch
    // area. The callback keeps the pointer to the counter, which must therefore outlive the item;
    // the counters are members of the fixture.
    engine::MenuItemSprite* item(const engine::Vec2& at, int* taps) {
        engine::Sprite* face = engine::Sprite::create();
        face->setContentSize(engine::Size(80.f, 80.f));
        engine::Sprite* pressed = engine::Sprite::create();
        pressed->setContentSize(engine::Size(80.f, 80.f));
        auto* button = engine::MenuItemSprite::create(face, pressed, [taps](engine::Ref*) { ++*taps; });
        button->setPosition(at);
        menu->addChild(button);
        return button;
    }
    // One finger, id 0, goes down, moves once and lifts where it moved to, so the drift is the
    // whole distance from the first point.
    void press(const engine::Vec2& from, const engine::Vec2& drift) {
        harness->touch(0, from, TouchPhase::Began);
        harness->touch(0, from + drift, TouchPhase::Moved);
        harness->touch(0, from + drift, TouchPhase::Ended);
    }

    NoRows rows;
    engine::TableView* table = nullptr;
    MenuSimple* menu = nullptr;
    engine::MenuItemSprite* first = nullptr;
    engine::MenuItemSprite* second = nullptr;
    int firstTaps = 0;
    int secondTaps = 0;
};

TEST_F(MenuSimpleTest, ADriftUnderTwentyPointsIsATapAndTwentyOnEitherAxisIsADrag) {
    // The same item is tapped case after case; without retouch the second tap would be refused
    // whatever its drift.
    menu->setAllowRetouch(true);
    struct Case {
        float dx, dy;
        int taps;
    };
    // The axes are judged separately: a drift of (19, 19) is almost 27 points long and still a
    // tap, while exactly 20 along one axis is already a drag. Negative values show that the
    // direction does not matter.
    const Case cases[] = {{19.f, 19.f, 1}, {-19.f, -19.f, 1}, {20.f, 0.f, 0}, {0.f, 20.f, 0}, {0.f, -20.f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        firstTaps = 0;
        press(engine::Vec2(150.f, 150.f), engine::Vec2(c.dx, c.dy));
        EXPECT_EQ(firstTaps, c.taps);
        EXPECT_EQ(menu->isMoved(), c.taps == 0);
        // Tap or drag, the item must not stay highlighted once the finger is up.
        EXPECT_FALSE(first->isSelected());
    }
}

TEST_F(MenuSimpleTest, APressOutsideTheTablesWindowIsRefusedEvenOnAnItem) {
    // (250, 210) is on the second item but 10 points over the window's top edge (200).
    harness->tap(engine::Vec2(250.f, 210.f));
    EXPECT_EQ(secondTaps, 0);
    harness->tap(engine::Vec2(250.f, 190.f));
    EXPECT_EQ(secondTaps, 1) << "the part inside the window answers";
}

TEST_F(MenuSimpleTest, TheItemTappedLastIsKeptAndATouchAgainIsRefusedUnlessRetouchIsAllowed) {
    harness->tap(engine::Vec2(150.f, 150.f));
    EXPECT_EQ(firstTaps, 1);
    EXPECT_EQ(menu->getKeptItem(), first);
    harness->tap(engine::Vec2(150.f, 150.f));
    EXPECT_EQ(firstTaps, 1) << "retouch is off";
    // Refusal concerns the kept item alone. Tapping another one fires and makes that the kept
    // item, which frees the first.
    harness->tap(engine::Vec2(250.f, 180.f));
    EXPECT_EQ(secondTaps, 1);
    EXPECT_EQ(menu->getKeptItem(), second);

    menu->setAllowRetouch(true);
    harness->tap(engine::Vec2(250.f, 180.f));
    EXPECT_EQ(secondTaps, 2);
}

TEST_F(MenuSimpleTest, TheKeptItemIsUnselectedWhenTheNextTouchMovesAndNothingFires) {
    menu->setAllowRetouch(true);
    harness->tap(engine::Vec2(150.f, 150.f));
    ASSERT_EQ(menu->getKeptItem(), first);
    // Selected by hand, since a finished tap leaves the item unselected and there would be nothing
    // to see being cleared.
    first->selected();  // as a screen may show it chosen
    harness->touch(0, engine::Vec2(250.f, 180.f), TouchPhase::Began);
    EXPECT_TRUE(second->isSelected());
    // The finger moves 30 points down, past the drag limit, but y 150 is still on the second item,
    // which starts at 140. So the drift cancels the press, not leaving the item.
    harness->touch(0, engine::Vec2(250.f, 150.f), TouchPhase::Moved);
    EXPECT_FALSE(first->isSelected());
    EXPECT_FALSE(second->isSelected());
    harness->touch(0, engine::Vec2(250.f, 150.f), TouchPhase::Ended);
    EXPECT_EQ(secondTaps, 0);
    EXPECT_EQ(firstTaps, 1);
}

TEST_F(MenuSimpleTest, EmptyingTheMenuForgetsTheKeptItem) {
    harness->tap(engine::Vec2(150.f, 150.f));
    ASSERT_EQ(menu->getKeptItem(), first);
    // The menu holds plain pointers to its items. Once the children are gone, a kept or selected
    // pointer would refer to a destroyed item at the next touch, so both must be cleared.
    menu->removeAllChildren();
    EXPECT_EQ(menu->getKeptItem(), nullptr);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

}  // namespace

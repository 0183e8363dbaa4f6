// The food field: pictures and scales, eating within reach (doubled by the magnet), what eating does for each
// kind of item, who gets contested food, the eaten item's flight, power-up drops and refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MatchFixture.h"
#include "SinglePlayScene.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "game/ControlBt.h"
#include "game/RobotSnake.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

using engine::Vec2;

namespace {

constexpr float kDt = testsupport::EngineHarness::kFrameDt;
const Vec2 kHead(1600.f, 1600.f);

// Exposes the drop and refill timers, so that one rule can be tested without the other.
class TimedFood : public SingleFood {
public:
    ENGINE_CREATE_FUNC(TimedFood)
    void setTimers(float properTimer, float refillTimer) {
        _properTimer = properTimer;
        _refillTimer = refillTimer;
    }
    size_t spares() const { return _spareItems.size(); }
};

int countPowerUps(const foodLayer* layer) {
    int n = 0;
    for (engine::Node* item : layer->getChildren())
        if (foodLayer::foodValue(item) > SingleFood::kMaxMassValue) ++n;
    return n;
}

class FoodFieldTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        world = makeWorld();
        field = world->getSingleFood();
        // The first frame drops the opening power-ups; run it, then start from an empty field.
        field->update(kDt);
        clearFood(world);
    }
    // One item, returning its tag.
    int put(const Vec2& at, int value, int kind = 0) {
        int tag = field->getNextId();
        field->newFood(kind, at, value);
        return tag;
    }
    bool present(int tag) const { return field->getChildByTag(tag) != nullptr; }

    SingleMap* world = nullptr;
    SingleFood* field = nullptr;
};

struct PictureCase {
    int kind;
    const char* frame;
};

TEST_F(FoodFieldTest, EachKindHasItsFrameAndEachValueItsScale) {
    const PictureCase pictures[] = {{0, "node0.png"},     {7, "node7.png"},     {11, "node11.png"},
                                    {1000, "node12.png"}, {3000, "node13.png"}, {2000, "node14.png"},
                                    {12, ""},             {-1, ""},             {4000, ""}};
    for (const PictureCase& c : pictures) EXPECT_EQ(foodLayer::foodSp(c.kind), c.frame) << "kind " << c.kind;

    const std::pair<int, float> scales[] = {{1, 1.0f}, {2, 1.25f}, {3, 1.5f}, {1000, 1.0f}, {2000, 1.0f}, {0, 1.0f}};
    for (const auto& [value, scale] : scales) EXPECT_FLOAT_EQ(foodLayer::foodSize(value), scale) << "value " << value;

    int tag = put(Vec2(500, 500), 3, 5);
    EXPECT_FLOAT_EQ(field->getChildByTag(tag)->getScale(), 1.5f);
    EXPECT_EQ(foodLayer::foodValue(field->getChildByTag(tag)), 3);
}

struct ReachCase {
    bool magnet;
    float distance;
    bool eaten;
};

TEST_F(FoodFieldTest, FoodWithinReachIsEatenAndTheMagnetDoublesTheReach) {
    const ReachCase cases[] = {{false, 59.f, true}, {false, 60.f, true},  {false, 61.f, false},
                               {false, 100.f, false}, {true, 100.f, true}, {true, 120.f, true},
                               {true, 121.f, false}};
    for (const ReachCase& c : cases) {
        clearSnakes(world);
        clearFood(world);
        SingleSnake* snake = addSnake(world, -1, kHead, 0.f);
        snake->setEatDistanse(c.magnet);
        // Off the heading's axis, so the test does not depend on the direction of the offset.
        Vec2 at = kHead + Vec2(static_cast<float>(0.6 * c.distance), static_cast<float>(0.8 * c.distance));
        int tag = put(at, 1);
        field->update(kDt);
        EXPECT_EQ(!present(tag), c.eaten) << "magnet " << c.magnet << " distance " << c.distance;
        EXPECT_EQ(snake->_getMess(), c.eaten ? 61 : 60) << "magnet " << c.magnet << " distance " << c.distance;
    }
}

struct EatCase {
    int value;
    int massGain;
    int magnets, bullets, shields;
};

TEST_F(FoodFieldTest, PlainFoodAddsItsValueAndPowerUpsAddStockNotMass) {
    const EatCase cases[] = {{1, 1, 0, 0, 0},    {2, 2, 0, 0, 0},    {3, 3, 0, 0, 0},
                             {1000, 0, 1, 0, 0}, {2000, 0, 0, 1, 0}, {3000, 0, 0, 0, 1}};
    for (const EatCase& c : cases) {
        clearSnakes(world);
        clearFood(world);
        SingleSnake* snake = addSnake(world, -1, kHead, 0.f);
        put(kHead + Vec2(10, 0), c.value, c.value > 4 ? c.value : 0);
        field->update(kDt);
        EXPECT_EQ(snake->_getMess(), 60 + c.massGain) << "value " << c.value;
        EXPECT_EQ(snake->getMagnetNum(), c.magnets) << "value " << c.value;
        EXPECT_EQ(snake->getBulletNum(), c.bullets) << "value " << c.value;
        EXPECT_EQ(snake->getShieldNum(), c.shields) << "value " << c.value;
        EXPECT_EQ(field->getChildrenCount(), 0u) << "value " << c.value;
    }
}

TEST_F(FoodFieldTest, ContestedFoodGoesToTheSnakeEarlierInTheList) {
    SingleSnake* first = addSnake(world, -1, kHead, 0.f);
    SingleSnake* second = addSnake(world, -2, kHead + Vec2(0, 40), 0.f);
    // Nearer to the second snake, but within reach of both.
    put(kHead + Vec2(0, 30), 3);
    field->update(kDt);
    EXPECT_EQ(first->_getMess(), 63);
    EXPECT_EQ(second->_getMess(), 60);
}

TEST_F(FoodFieldTest, OneSnakeEatsEveryItemInReachInOneFrameWithoutSkippingAny) {
    SingleSnake* snake = addSnake(world, -1, kHead, 0.f);
    int far = put(kHead + Vec2(500, 0), 1);
    for (int i = 0; i < 5; ++i) put(kHead + Vec2(static_cast<float>(i * 5), 0), 2);
    field->update(kDt);
    EXPECT_EQ(snake->_getMess(), 70);
    ASSERT_EQ(field->getChildrenCount(), 1u);
    EXPECT_TRUE(present(far));
}

TEST_F(FoodFieldTest, EatenFoodFliesIntoTheHeadAndThenGoes) {
    SingleMap* running = makeRunningWorld();
    ASSERT_NE(running, nullptr);
    SingleFood* food = running->getSingleFood();
    SingleSnake* eater = addSnake(running, -1, kHead, 0.f);
    park(eater);
    fillPopulation(running);
    harness->step(1);  // the opening power-up drop, cleared below
    clearFood(running);

    Vec2 at = kHead + Vec2(-40, 30);
    food->newFood(4, at, 3);
    size_t before = running->getChildrenCount();
    food->update(kDt);
    ASSERT_EQ(running->getChildrenCount(), before + 1);
    engine::Node* flying = running->getChildren().back();
    flying->retain();
    EXPECT_EQ(flying->getLocalZOrder(), 10);
    EXPECT_EQ(flying->getPosition(), at);
    EXPECT_FLOAT_EQ(flying->getScale(), 1.5f);
    EXPECT_EQ(food->getChildrenCount(), 0u);

    // Three frames into its 0.1 s flight it has covered that share of the way; once they are over it is gone.
    harness->advance(3 * kDt);
    EXPECT_EQ(flying->getParent(), running);
    Vec2 travelled = flying->getPosition() - at;
    EXPECT_NEAR(travelled.x, 40.f * 3 * kDt / 0.1f, 1e-3f);
    EXPECT_NEAR(travelled.y, -30.f * 3 * kDt / 0.1f, 1e-3f);
    harness->advance(4 * kDt);
    EXPECT_EQ(flying->getParent(), nullptr);
    flying->release();
}

// The copies that fly are used again once their flight is over, each time with the picture of the item
// just eaten; two flights at once are two copies.
TEST_F(FoodFieldTest, ACopyWhoseFlightIsOverFliesAgainWithTheNextItemsPicture) {
    SingleMap* running = makeRunningWorld();
    ASSERT_NE(running, nullptr);
    SingleFood* food = running->getSingleFood();
    SingleSnake* eater = addSnake(running, -1, kHead, 0.f);
    park(eater);
    fillPopulation(running);
    harness->step(1);
    clearFood(running);

    auto eatOne = [&](int kind, const Vec2& at, int value) -> engine::Sprite* {
        food->newFood(kind, at, value);
        auto* item = dynamic_cast<engine::Sprite*>(food->getChildren().back());
        EXPECT_NE(item, nullptr);
        engine::Rect picture = item ? item->getTextureRect() : engine::Rect();
        food->update(kDt);
        auto* flying = dynamic_cast<engine::Sprite*>(running->getChildren().back());
        EXPECT_NE(flying, nullptr);
        if (!flying) return nullptr;
        EXPECT_EQ(flying->getTextureRect(), picture);
        EXPECT_EQ(flying->getPosition(), at);
        EXPECT_FLOAT_EQ(flying->getScale(), foodLayer::foodSize(value));
        return flying;
    };
    harness->advance(8 * kDt);  // the flights of the opening frames land
    engine::Sprite* first = eatOne(4, kHead + Vec2(-40, 30), 3);
    engine::Sprite* during = eatOne(7, kHead + Vec2(20, 10), 1);
    EXPECT_NE(during, first) << "a copy still in flight is not taken";
    // One meal at a time, each landing before the next: the copies are taken in turn, so the first comes
    // round again, showing whatever was eaten last.
    // The match makes copies ahead for its population: the first comes round after all of those.
    const int meals = static_cast<int>(SingleMap::kPopulation * SingleMap::kFlightsPerSnake) + 64;
    bool flewAgain = false;
    for (int meal = 0; meal < meals && !flewAgain; ++meal) {
        harness->advance(8 * kDt);
        ASSERT_EQ(first->getParent(), nullptr);
        flewAgain = eatOne(meal % 12, kHead + Vec2(10, -25), 1 + meal % 3) == first;
    }
    EXPECT_TRUE(flewAgain);
}

// The match makes flights ahead for its population; one meal of more items than that still flies whole,
// every item its own copy into the head, and all of them land.
TEST_F(FoodFieldTest, AMealOfMoreItemsThanThePreparedFlightsFliesWhole) {
    SingleMap* running = makeRunningWorld();
    ASSERT_NE(running, nullptr);
    SingleFood* food = running->getSingleFood();
    SingleSnake* eater = addSnake(running, -1, kHead, 0.f);
    park(eater);
    fillPopulation(running);
    harness->step(1);
    clearFood(running);
    harness->advance(8 * kDt);  // the flights of the opening frames land

    const size_t meal = SingleMap::kPopulation * SingleMap::kFlightsPerSnake + 20;
    for (size_t i = 0; i < meal; ++i)
        food->newFood(static_cast<int>(i % 12), kHead + Vec2(static_cast<float>(i % 40), static_cast<float>(i % 30)), 1);
    const size_t before = running->getChildrenCount();
    food->update(kDt);
    EXPECT_EQ(food->getChildrenCount(), 0u);
    ASSERT_EQ(running->getChildrenCount(), before + meal);
    std::vector<engine::Node*> flying(running->getChildren().end() - static_cast<ptrdiff_t>(meal),
                                      running->getChildren().end());
    std::sort(flying.begin(), flying.end());
    EXPECT_EQ(std::unique(flying.begin(), flying.end()), flying.end()) << "every item its own copy";
    harness->advance(8 * kDt);
    EXPECT_EQ(running->getChildrenCount(), before);
}

// The moves of landed flights are run again: each flight heads for the head of the snake that ate this time,
// not for where an earlier flight went.
TEST_F(FoodFieldTest, AFlightRunAgainHeadsForTheNewEatersHead) {
    SingleMap* running = makeRunningWorld();
    ASSERT_NE(running, nullptr);
    SingleFood* food = running->getSingleFood();
    const Vec2 heads[] = {kHead, kHead + Vec2(700, -500), kHead + Vec2(-900, 400)};
    SingleSnake* eaters[3];
    for (int i = 0; i < 3; ++i) {
        eaters[i] = addSnake(running, -1 - i, heads[i], 0.f);
        park(eaters[i]);
    }
    fillPopulation(running);
    harness->step(1);
    clearFood(running);

    for (int meal = 0; meal < 9; ++meal) {
        harness->advance(8 * kDt);  // every earlier flight has landed
        const Vec2 head = eaters[meal % 3]->getBody()[0]->getPosition();
        const Vec2 at = head + Vec2(-40, 30);
        food->newFood(meal % 12, at, 1);
        food->update(kDt);
        engine::Node* flying = running->getChildren().back();
        ASSERT_EQ(flying->getPosition(), at) << "meal " << meal;
        harness->advance(3 * kDt);
        Vec2 travelled = flying->getPosition() - at;
        EXPECT_NEAR(travelled.x, 40.f * 3 * kDt / 0.1f, 1e-3f) << "meal " << meal;
        EXPECT_NEAR(travelled.y, -30.f * 3 * kDt / 0.1f, 1e-3f) << "meal " << meal;
    }
}

TEST_F(FoodFieldTest, PowerUpsDropFiveAtOnceAndFiveMoreEveryThreeSeconds) {
    TimedFood* layer = TimedFood::create();
    layer->retain();
    layer->update(kDt);
    EXPECT_EQ(countPowerUps(layer), 5);
    for (engine::Node* item : layer->getChildren()) {
        int code = foodLayer::foodValue(item);
        EXPECT_TRUE(code == 1000 || code == 2000 || code == 3000) << code;
        EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
        EXPECT_GE(item->getPositionX(), 100.f);
        EXPECT_LT(item->getPositionX(), 3100.f);
        EXPECT_GE(item->getPositionY(), 100.f);
        EXPECT_LT(item->getPositionY(), 3100.f);
    }
    // 3 s are 192 frames of 1/64 s: drops on frames 1, 193, ..., 1729 within the first 30 s.
    for (int frame = 2; frame <= 1920; ++frame) layer->update(kDt);
    EXPECT_EQ(countPowerUps(layer), 50);
    layer->update(kDt);
    EXPECT_EQ(countPowerUps(layer), 55);
    layer->release();
}

struct RefillCase {
    int itemsBefore;
    int itemsAfter;
};

TEST_F(FoodFieldTest, RefillAddsAHundredOnlyWhileTheFieldHoldsAtMost999Items) {
    const RefillCase cases[] = {{950, 1050}, {999, 1099}, {1000, 1000}, {0, 100}};
    for (const RefillCase& c : cases) {
        TimedFood* layer = TimedFood::create();
        layer->retain();
        for (int i = 0; i < c.itemsBefore; ++i) layer->newFood(0, Vec2(500, 500), 1);
        layer->setTimers(0.f, 5.0f);
        layer->update(kDt);
        EXPECT_EQ(static_cast<int>(layer->getChildrenCount()), c.itemsAfter) << "before " << c.itemsBefore;
        EXPECT_EQ(layer->getRefillTimer(), kDt) << "the check restarts the period either way";
        // The new items are plain food worth 1, spread over the field.
        const auto& items = layer->getChildren();
        for (size_t i = static_cast<size_t>(c.itemsBefore); i < items.size(); ++i) {
            EXPECT_EQ(foodLayer::foodValue(items[i]), 1) << i;
            EXPECT_FLOAT_EQ(items[i]->getScale(), 1.0f) << i;
            EXPECT_GE(items[i]->getPositionX(), 100.f) << i;
            EXPECT_LT(items[i]->getPositionX(), 3100.f) << i;
            EXPECT_GE(items[i]->getPositionY(), 100.f) << i;
            EXPECT_LT(items[i]->getPositionY(), 3100.f) << i;
        }
        layer->update(kDt);
        EXPECT_EQ(static_cast<int>(layer->getChildrenCount()), c.itemsAfter) << "one refill per period";
        layer->release();
    }
}

TEST_F(FoodFieldTest, AFieldReservedForItsSizePutsDownThatManyAndRemainsOnTopWithoutANewSprite) {
    TimedFood* layer = TimedFood::create();
    layer->retain();
    std::vector<food> records(10);
    for (size_t i = 0; i < records.size(); ++i) records[i].position = Vec2(500.f + i, 500.f);
    layer->initSingleFood(records, nullptr);
    EXPECT_EQ(layer->spares(), SingleFood::kPreparedItems) << "made ahead of the opening field";

    layer->reserveItems(1000);
    EXPECT_EQ(layer->getChildrenCount() + layer->spares(), 1000 + SingleFood::kPreparedItems);
    layer->reserveItems(100);
    EXPECT_EQ(layer->getChildrenCount() + layer->spares(), 1000 + SingleFood::kPreparedItems)
        << "a smaller field makes nothing";

    // Every item the reservation covers is put down from those made ahead: the pool runs dry exactly then.
    for (int i = 0; i < 1000 + static_cast<int>(SingleFood::kPreparedItems) - 10; ++i) {
        layer->newFood(i % 12, Vec2(700, 700), 1 + i % 3);
        EXPECT_EQ(layer->getChildrenCount() + layer->spares(), 1000 + SingleFood::kPreparedItems);
    }
    EXPECT_EQ(layer->spares(), 0u);

    // A field already past its reservation keeps the headroom above what it holds.
    layer->reserveItems(1000);
    EXPECT_EQ(layer->spares(), SingleFood::kPreparedItems);
    layer->release();
}

TEST_F(FoodFieldTest, DrawingNeverReordersTheField) {
    for (int i = 0; i < 20; ++i) put(Vec2(200.f + i, 200.f), 1);
    // A z-order change would normally ask for a re-sort before the next draw.
    field->reorderChild(field->getChildren()[3], 0);
    std::vector<engine::Node*> order = field->getChildren();
    engine::DrawList list;
    field->visit(list, engine::AffineTransform::identity());
    EXPECT_FALSE(field->isReorderChildDirty());
    EXPECT_EQ(field->getChildren(), order);
}

TEST_F(FoodFieldTest, ThePlayersPowerUpsReachItsButtonsAndARobotsDoNot) {
    SingleMap* running = makeRunningWorld();
    ASSERT_NE(running, nullptr);
    ControlBt* control = running->getSinglePlay()->getControlBt();
    SingleFood* food = running->getSingleFood();
    food->update(kDt);  // the opening drop
    clearFood(running);

    SingleSnake* player = addSnake(running, kPlayerId, Vec2(800, 800), 0.f);
    RobotSnake* robot = addRobot(running, -1, Vec2(2000, 2000), 0.f);
    food->newFood(1000, Vec2(810, 800), 1000);
    food->newFood(2000, Vec2(2010, 2000), 2000);
    food->newFood(2000, Vec2(2000, 2010), 2000);
    food->update(kDt);

    EXPECT_EQ(player->getMagnetNum(), 1);
    EXPECT_EQ(robot->getBulletNum(), 2);
    EXPECT_EQ(control->getPropertyBt(0).count, 1);
    EXPECT_EQ(control->getPropertyBt(1).count, 0);
    EXPECT_EQ(control->getPropertyBt(2).count, 0);
}

}  // namespace

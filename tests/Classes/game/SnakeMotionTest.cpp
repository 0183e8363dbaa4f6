// Local motion: steering, fixed steps with a crash test at each boundary, growth and shrinkage, boosting and
// its mass cost.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/render/Label.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "game/GameValues.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace {

using game::kTwoPi;

class SnakeMotionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        world = makeWorld();
        clearSnakes(world);
        clearFood(world);
    }
    // Frames just long enough to cross one step boundary each.
    void crossSteps(SingleSnake* snake, int steps) {
        for (int i = 0; i < steps; ++i) snake->update(static_cast<float>(snake->stepTime()) * 1.0001f);
    }
    SingleMap* world = nullptr;
};

struct TurnCase {
    float heading;
    float target;
    double expected;
};

TEST_F(SnakeMotionTest, SteeringTurnsAQuarterRadianTheShortWayAndWrapsAtPi) {
    const TurnCase cases[] = {
        {3.0f, -3.0f, 3.25 - kTwoPi},   // across +pi: increase, then wrap
        {-3.0f, 3.0f, -3.25 + kTwoPi},  // across -pi: decrease, then wrap
        {0.1f, 0.0f, 0.0},              // within a step: exactly the target
        {0.0f, 0.25f, 0.25},
        {0.0f, 1.0f, 0.25},
        {1.0f, 0.0f, 0.75},
        {2.0f, -2.0f, 2.25},            // the short way runs through pi
        {-2.0f, 2.0f, -2.25},
    };
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " -> " << c.target);
        snake->setRadian(c.heading);
        snake->setSnakeDir(c.target);
        EXPECT_NEAR(snake->getRadian(), c.expected, 1e-5);
    }
}

TEST_F(SnakeMotionTest, HeadMovesAtSpeedAndSegmentsReachTheirTargetsAtEachBoundary) {
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    const double step = snake->stepTime();
    EXPECT_NEAR(step, 17.0 * 1.2 / 250, 1e-9);
    snake->update(static_cast<float>(step * 0.5));
    EXPECT_NEAR(snake->getBody()[0]->getPositionX(), 1600 + 250 * step * 0.5, 1e-3);
    EXPECT_NEAR(snake->getBody()[0]->getRotation(), 0.f, 1e-6);
    // The name label rides along 30 above the head.
    EXPECT_NEAR(snake->getNameLabel()->getPositionX(), snake->getBody()[0]->getPositionX(), 1e-3);
    snake->update(static_cast<float>(step * 0.5));
    snake->update(static_cast<float>(step * 0.25));
    // After the boundary every segment stands where the one ahead stood, one spacing apart.
    const auto& body = snake->getBody();
    for (size_t i = 1; i < body.size(); ++i)
        EXPECT_NEAR(body[i - 1]->getPositionX() - body[i]->getPositionX(), 20.4, 0.01) << i;
}

TEST_F(SnakeMotionTest, ALongFrameDoesSeveralStepsEachWithItsOwnShrink) {
    struct LongFrame {
        double steps;  // frame length in step times
        size_t sprites;
    };
    const LongFrame cases[] = {{0.5, 7}, {1.5, 6}, {2.5, 5}, {3.5, 5}};
    int id = -1000;
    float y = 400.f;
    for (const LongFrame& c : cases) {
        SCOPED_TRACE(c.steps);
        SingleSnake* snake = addSnake(world, id--, {1600, y += 200.f}, 0.f, 84);
        ASSERT_EQ(snake->getBody().size(), 7u);
        snake->_addMess(-24);  // now 60: five sprites, but only one goes per step
        float x0 = snake->getBody()[0]->getPositionX();
        snake->update(static_cast<float>(snake->stepTime() * c.steps));
        EXPECT_EQ(snake->getBody().size(), c.sprites);
        EXPECT_EQ(snake->getTargets().size(), c.sprites);
        // Distance covered is the whole frame, whatever the number of steps.
        EXPECT_NEAR(snake->getBody()[0]->getPositionX() - x0, 250 * snake->stepTime() * c.steps, 0.01);
    }
}

TEST_F(SnakeMotionTest, GainingTwoSegmentsOfMassGrowsTwoAtOneStep) {
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    snake->_addMess(24);
    snake->update(static_cast<float>(snake->stepTime() * 0.5));
    EXPECT_EQ(snake->getBody().size(), 5u);  // growth waits for the boundary
    snake->update(static_cast<float>(snake->stepTime() * 0.6));
    ASSERT_EQ(snake->getBody().size(), 7u);
    EXPECT_EQ(snake->getTargets().size(), 7u);
    // The tail stays the last sprite and the z-orders keep falling toward it.
    const auto& body = snake->getBody();
    for (size_t i = 1; i < body.size(); ++i) EXPECT_LT(body[i]->getLocalZOrder(), body[i - 1]->getLocalZOrder());
}

TEST_F(SnakeMotionTest, EveryStepAsksTheMapSoTheSecondStepCanHitTheWall) {
    // The head starts 1.5 spacings short of the wall margin: the first boundary is clear, the second is not.
    SingleSnake* snake = addSnake(world, -1000, {3183.f - 1.5f * 20.4f, 1600}, 0.f);
    snake->retain();
    int before = foodCount(world);
    snake->update(static_cast<float>(snake->stepTime() * 3.5));
    EXPECT_FALSE(hasSnake(world, -1000));
    EXPECT_EQ(foodCount(world), before + 10);  // its five sprites became remains
    // It stopped where it died, at the second boundary, not at the end of the frame.
    EXPECT_NEAR(snake->getBody()[0]->getPositionX(), 3183.f + 0.5f * 20.4f, 0.01);
    snake->release();
}

TEST_F(SnakeMotionTest, BoostStartsAtABoundaryOnlyAboveMass62) {
    struct BoostCase {
        int mass;
        bool shield;
        bool boosting;
    };
    const BoostCase cases[] = {{62, false, false}, {63, false, true}, {200, false, true}, {200, true, false}};
    int id = -1000;
    float y = 400.f;
    for (const BoostCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << (c.shield ? " shielded" : ""));
        SingleSnake* snake = addSnake(world, id--, {1600, y += 200.f}, 0.f, c.mass);
        if (c.shield) snake->setShield(true);
        snake->setSpeed(true);
        snake->update(static_cast<float>(snake->stepTime() * 0.5));
        EXPECT_FALSE(snake->getSpeed());  // not before the boundary
        crossSteps(snake, 1);
        EXPECT_EQ(snake->getSpeed(), c.boosting);
        EXPECT_EQ(snake->getMoveSpeed(), c.boosting ? 500 : 250);
    }
}

TEST_F(SnakeMotionTest, BoostAtMass63CostsTwoOnTheFirstFrameAndStopsAtOnce) {
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f, 63);
    snake->setSpeed(true);
    crossSteps(snake, 1);
    ASSERT_TRUE(snake->getSpeed());
    snake->update(0.001f);
    EXPECT_EQ(snake->_getMess(), 61);
    EXPECT_FALSE(snake->getBoostWanted());
    ASSERT_EQ(foodCount(world), 1);
    EXPECT_EQ(foodMass(world), 2);
    // Dropped where the tail was, which has moved on by half a unit since.
    EXPECT_LT(world->getSingleFood()->getChildren()[0]->getPosition().distance(snake->getBody().back()->getPosition()),
              1.f);
    snake->update(0.001f);
    EXPECT_FALSE(snake->getSpeed());
    EXPECT_EQ(snake->getMoveSpeed(), 250);
    EXPECT_EQ(snake->_getMess(), 61);
}

TEST_F(SnakeMotionTest, BoostFoodDropsOnTheFirstBoostingFrameThenEveryElevenFrames) {
    SingleSnake* snake = addSnake(world, -1000, {800, 1600}, 0.f, 300);
    snake->setSpeed(true);
    crossSteps(snake, 1);
    ASSERT_TRUE(snake->getSpeed());
    const float frame = testsupport::EngineHarness::kFrameDt;
    std::vector<int> dropFrames;
    for (int f = 1; f <= 23; ++f) {
        int before = foodCount(world);
        snake->update(frame);
        if (foodCount(world) > before) dropFrames.push_back(f);
    }
    EXPECT_EQ(dropFrames, (std::vector<int>{1, 12, 23}));
    EXPECT_EQ(snake->_getMess(), 294);
}

TEST_F(SnakeMotionTest, PowerUpStocksCountByFoodCodeAndSpendByPropertyType) {
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    snake->addProper(1000);
    snake->addProper(2000);
    snake->addProper(2000);
    snake->addProper(3000);
    EXPECT_EQ(snake->getMagnetNum(), 1);
    EXPECT_EQ(snake->getBulletNum(), 2);
    EXPECT_EQ(snake->getShieldNum(), 1);
    snake->useProper(1);
    snake->useProper(2);
    snake->useProper(2);  // already empty: stays 0
    snake->useProper(0);  // gears are no power-up
    EXPECT_EQ(snake->getBulletNum(), 1);
    EXPECT_EQ(snake->getMagnetNum(), 0);
    EXPECT_EQ(snake->getShieldNum(), 1);
}

TEST_F(SnakeMotionTest, MagnetAndShieldLastFiveSecondsAndCreationInvincibilityThree) {
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f, 60, 3000);
    snake->setEatDistanse(true);
    snake->setShield(true);
    snake->setRadian(0.f);
    float elapsed = 0.f;
    const float frame = testsupport::EngineHarness::kFrameDt;
    while (elapsed < 2.9f) {
        snake->update(frame);
        snake->setSnakeDir(snake->getRadian() + 0.2f);  // circle, so the walls stay away
        elapsed += frame;
    }
    EXPECT_TRUE(snake->getUnBeat());
    while (elapsed < 3.1f) {
        snake->update(frame);
        snake->setSnakeDir(snake->getRadian() + 0.2f);
        elapsed += frame;
    }
    EXPECT_FALSE(snake->getUnBeat());
    EXPECT_TRUE(snake->getEatDistanse());
    EXPECT_TRUE(snake->getShield());
    while (elapsed < 5.1f) {
        snake->update(frame);
        snake->setSnakeDir(snake->getRadian() + 0.2f);
        elapsed += frame;
    }
    EXPECT_FALSE(snake->getEatDistanse());
    EXPECT_FALSE(snake->getShield());
}

}  // namespace

// Segments of a snake that died and went are used again by snakes that grow: each comes with the grower's
// own picture, place and rotation, never the dead snake's.
TEST_F(SnakeMotionTest, ASegmentOfADeadSnakeGrowsAnotherWithTheGrowersPictureAndPlace) {
    // The test catalogue names frames that no sheet holds: give the two body frames pictures of their own.
    engine::Texture2D* sheet = engine::Texture2D::create(16, 16);
    ASSERT_NE(sheet, nullptr);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFrame(engine::SpriteFrame::create(sheet, engine::Rect(0, 0, 8, 8)), "b0");
    frames.addSpriteFrame(engine::SpriteFrame::create(sheet, engine::Rect(8, 0, 8, 8)), "b1");
    SingleSnake* dead = addSnake(world, -1000, {1600, 400}, 0.f, 240, 0, 3);
    SingleSnake* grower = addSnake(world, -1001, {1600, 1600}, 0.7f, 60, 0, 5);
    // A picture no skin has, so that a segment showing it would be one that kept the dead snake's looks.
    for (engine::Sprite* segment : dead->getBody()) segment->setTextureRect(engine::Rect(1, 1, 3, 3));
    const auto& list = world->getSingleSnake();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == dead) world->snakeDie(static_cast<int>(i));
    ASSERT_FALSE(hasSnake(world, -1000));
    engine::AutoreleasePool::getInstance().clear();  // the dead snake goes, and lets go of its segments

    grower->_addMess(48);
    for (int n = 0; n < 8 && grower->getBody().size() < 9; ++n) grower->update(static_cast<float>(grower->stepTime()));
    const auto& body = grower->getBody();
    ASSERT_EQ(body.size(), 9u);
    // Body pictures alternate along the snake; segments 1 to 3 were made with the snake.
    for (size_t i = 1; i + 1 < body.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Sprite* made = body[i % 2 == 1 ? 1 : 2];
        EXPECT_EQ(body[i]->getTexture(), made->getTexture());
        EXPECT_EQ(body[i]->getTextureRect(), made->getTextureRect());
        EXPECT_EQ(body[i]->getParent(), grower);
        EXPECT_EQ(body[i]->getChildrenCount(), 0u);
        EXPECT_LT(body[i]->getLocalZOrder(), body[i - 1]->getLocalZOrder());
    }
    // Grown segments start on the one before them: nothing is left where the dead snake was.
    for (engine::Sprite* segment : body) EXPECT_GT(segment->getPositionY(), 1000.f);
    EXPECT_NE(world->takeSpareSegment(), nullptr) << "the dead snake's other segments wait to be used";
    frames.removeSpriteFrameByName("b0");
    frames.removeSpriteFrameByName("b1");
}

// A robot spawned after a death is built from the dead snake's segments, and looks as one made new would:
// its skin's pictures, its spawn point and heading, its own z-orders, nothing of the dead snake attached.
TEST_F(SnakeMotionTest, ARobotSpawnedAfterADeathTakesTheDeadSnakesSegmentsWithItsOwnLooks) {
    engine::Texture2D* sheet = engine::Texture2D::create(64, 8);
    ASSERT_NE(sheet, nullptr);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    const char* const names[] = {"h", "b0", "b1", "t0", "t1"};
    for (int i = 0; i < 5; ++i)
        frames.addSpriteFrame(engine::SpriteFrame::create(sheet, engine::Rect(8.f * i, 0, 8, 8)), names[i]);
    auto shows = [&](const engine::Sprite* sprite, const char* name) {
        engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
        return sprite->getTexture() == frame->getTexture() && sprite->getTextureRect() == frame->getRect();
    };

    SingleSnake* dead = addSnake(world, -1000, {1600, 400}, 0.f, 240, 0, 3);
    std::set<engine::Sprite*> deadSegments(dead->getBody().begin() + 1, dead->getBody().end() - 1);
    for (engine::Sprite* segment : deadSegments) {
        segment->setTextureRect(engine::Rect(1, 1, 3, 3));
        segment->setRotation(123.f);
    }
    const auto& list = world->getSingleSnake();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == dead) world->snakeDie(static_cast<int>(i));
    engine::AutoreleasePool::getInstance().clear();

    world->newSnake();
    SingleSnake* robot = world->getSingleSnake().back().get();
    const auto& body = robot->getBody();
    ASSERT_EQ(body.size(), static_cast<size_t>(game::kStartMass / game::kMassPerSegment));
    for (size_t i = 0; i < body.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deadSegments.count(body[i]), 1u) << "a dead snake's segment, not a new sprite";
        const char* picture = i == 0 ? "h" : i + 1 == body.size() ? (i % 2 == 1 ? "t0" : "t1") : (i % 2 == 1 ? "b0" : "b1");
        EXPECT_TRUE(shows(body[i], picture)) << picture;
        EXPECT_EQ(body[i]->getParent(), robot);
        EXPECT_EQ(body[i]->getLocalZOrder(), game::segmentZ(static_cast<int>(i)));
        EXPECT_EQ(body[i]->getPosition(), body[0]->getPosition());
        EXPECT_FLOAT_EQ(body[i]->getRotation(), body[0]->getRotation());
        // Only the creation effect, on the third sprite.
        EXPECT_EQ(body[i]->getChildrenCount(), i == 2 ? 1u : 0u);
    }
    EXPECT_NE(body[0]->getRotation(), 123.f);
    for (const char* name : names) frames.removeSpriteFrameByName(name);
}

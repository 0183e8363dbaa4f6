// Using power-ups through the map: the stock they need, the magnet and shield effects on the head, and the
// bullet's flight, hits, shield absorption, kill credit and ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MatchFixture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "game/GMSnake.h"
#include "game/GameValues.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

using engine::Vec2;

namespace {

// The tests use two sets of numbers: useProper takes these kinds, while addProper takes the
// SingleFood codes, so a kind must not be passed where a code belongs.
constexpr int kBullet = 1;
constexpr int kMagnet = game::kPropMagnet;
constexpr int kShield = game::kPropShield;
constexpr float kHalfPi = game::kPiF / 2;

// The world here is in no scene, so no time passes by itself. Each test steps a single snake or
// the whole world by hand and decides how long a frame is.
class PowerUpTest : public MatchFixture {
protected:
    // The base set-up must come first, because it writes the catalogue and names and sets the
    // player's id before a world is made.
    void SetUp() override {
        MatchFixture::SetUp();
        world = makeWorld();
    }
    SingleMap* world = nullptr;
};

// The three uses run first against empty stock, then magnet and shield again with one of each. A
// check that fails in the first half means a power-up worked without being paid for.
TEST_F(PowerUpTest, NothingHappensWithoutStockAndOnePowerUpIsSpentWithIt) {
    SingleSnake* snake = addSnake(world, -1, Vec2(1600, 1600), 0.f);
    int nextId = world->getNextRobotId();
    world->useProper(-1, kBullet);
    world->useProper(-1, kMagnet);
    world->useProper(-1, kShield);
    EXPECT_TRUE(world->getBulletId().empty());
    EXPECT_FALSE(snake->getEatDistanse());
    EXPECT_FALSE(snake->getShield());
    // Firing takes an id from the same counter the robots use, so an unchanged counter shows that
    // the refused shot did not use one up.
    EXPECT_EQ(world->getNextRobotId(), nextId);

    snake->addProper(SingleFood::kMagnetCode);
    snake->addProper(SingleFood::kShieldCode);
    world->useProper(-1, kMagnet);
    world->useProper(-1, kShield);
    EXPECT_TRUE(snake->getEatDistanse());
    EXPECT_TRUE(snake->getShield());
    EXPECT_EQ(snake->getMagnetNum(), 0);
    EXPECT_EQ(snake->getShieldNum(), 0);
    // The effects hang on the first body node, which is the head, and are found there by tag.
    engine::Node* head = snake->getBody()[0];
    EXPECT_NE(head->getChildByTag(GMSnake::kMagnetEffectTag), nullptr);
    EXPECT_NE(head->getChildByTag(GMSnake::kShieldEffectTag), nullptr);

    // There is no expectation to check: the call passes by returning normally for an id that no
    // snake has.
    world->useProper(12345, kMagnet);  // no such snake: nothing to do
}

// Frames are counted as 64 to the second. The magnet is used at 0 s and again at 4 s, so it should
// last until 9 s: still on at 8 s, off at 10 s. Without the restart it would have ended at 5 s and
// the check at 8 s would fail.
TEST_F(PowerUpTest, UsingAnActivePowerUpAgainRestartsItsFiveSeconds) {
    // Heading into open field: 10 s of travel end well before the far wall.
    SingleSnake* snake = addSnake(world, -1, Vec2(200, 1600), 0.f);
    // Two are needed because each use spends one. With a single magnet the use at 4 s would do
    // nothing.
    snake->addProper(SingleFood::kMagnetCode);
    snake->addProper(SingleFood::kMagnetCode);
    world->useProper(-1, kMagnet);
    // Only the snake is updated, not the world, so no spawning or collision can disturb the
    // timing.
    for (int i = 0; i < 4 * 64; ++i) snake->update(testsupport::EngineHarness::kFrameDt);
    world->useProper(-1, kMagnet);
    for (int i = 0; i < 4 * 64; ++i) snake->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_TRUE(snake->getEatDistanse()) << "8 s after the first use, 4 s after the second";
    // Two more seconds make 10 s in all, one second past the restarted end at 9 s.
    for (int i = 0; i < 2 * 64; ++i) snake->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_FALSE(snake->getEatDistanse());
}

TEST_F(PowerUpTest, ABulletLeavesTheHeadAlongTheHeadingWithTheNextRobotId) {
    SingleSnake* shooter = addSnake(world, -1, Vec2(1000, 1000), kHalfPi);
    shooter->addProper(SingleFood::kBulletCode);
    // Read before the shot, since firing moves the counter on. Ids count downwards: the bullet
    // gets nextId and the counter is left at nextId - 1.
    int nextId = world->getNextRobotId();
    world->useProper(-1, kBullet);
    ASSERT_EQ(world->getBulletId().size(), 1u);
    int id = world->getBulletId()[0];
    EXPECT_EQ(id, nextId);
    EXPECT_EQ(world->getNextRobotId(), nextId - 1);
    EXPECT_EQ(shooter->getBulletNum(), 0);
    // A rocket is a child of the world tagged with its bullet id, so an id from the list leads
    // straight to its node.
    engine::Node* rocket = world->getChildByTag(id);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->getLocalZOrder(), 20);
    EXPECT_EQ(foodLayer::foodValue(rocket), -1) << "the shooter's id rides on the rocket";
    // No frame has run since the shot, so the position can be compared exactly with the shooter's
    // head.
    EXPECT_EQ(rocket->getPosition(), Vec2(1000, 1000));
    EXPECT_NEAR(rocket->getRotation(), 0.f, 1e-3) << "heading up: the picture already points up";
}

// Rockets parked where the test puts them: a speed this low keeps them at their start for the whole test.
constexpr float kParkedSpeed = 1e-6f;

// Rockets are launched through bulletAttack directly, which takes the shooter's id, the start, the
// point aimed at, the speed and the bullet's id. Shooter -99 is not in the world, so the rule that
// spares a rocket's own shooter plays no part.
TEST_F(PowerUpTest, ARocketHitsAHeadWithin52UnitsTheFirstInListOrderOneHitPerFrame) {
    struct ReachCase {
        float distance;
        bool hit;
    };
    // The limit itself counts as a hit: 52 units hits, and half a unit more misses.
    const ReachCase cases[] = {{0.f, true}, {52.f, true}, {52.5f, false}};
    world->update(0.f);  // the first frame's leaderboard sort, so that the list keeps the order set below
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.distance);
        // Each case starts with no snakes and no listed bullets. Otherwise a snake or rocket left
        // by a miss could decide the next case.
        clearSnakes(world);
        world->getBulletId().clear();
        Vec2 head(1600, 1600);
        addSnake(world, -1, head, 0.f);
        world->bulletAttack(-99, head + Vec2(0, c.distance), Vec2(3000, 3000), kParkedSpeed, -5000);
        // A frame of zero length still runs the hit check but moves nothing, so the distance
        // tested is exactly the one set up.
        world->update(0.f);
        EXPECT_EQ(hasSnake(world, -1), !c.hit);
        EXPECT_EQ(world->getBulletId().empty(), c.hit);
        EXPECT_EQ(world->getChildByTag(-5000) == nullptr, c.hit);
    }

    // Two heads under one rocket: the earlier in the list is hit, and the rocket is spent on it.
    clearSnakes(world);
    // The last case above missed, so its bullet is still listed. It is dropped here so that the
    // check for an empty list speaks of rocket -5001 alone.
    world->getBulletId().clear();
    addSnake(world, -1, Vec2(1600, 1600), 0.f);
    addSnake(world, -2, Vec2(1600, 1640), 0.f);
    // The rocket lies 20 units from both heads, well inside 52, so distance cannot settle which is
    // hit and only the list order can.
    world->bulletAttack(-99, Vec2(1600, 1620), Vec2(3000, 3000), kParkedSpeed, -5001);
    world->update(0.f);
    EXPECT_FALSE(hasSnake(world, -1));
    EXPECT_TRUE(hasSnake(world, -2));
    EXPECT_TRUE(world->getBulletId().empty());

    // Two rockets on two heads: one is handled this frame, the other on the next.
    clearSnakes(world);
    addSnake(world, -1, Vec2(800, 800), 0.f);
    addSnake(world, -2, Vec2(2000, 2000), 0.f);
    // The heads are about 1700 units apart, so each rocket can reach only the head it is parked
    // on.
    world->bulletAttack(-99, Vec2(800, 800), Vec2(3000, 3000), kParkedSpeed, -5002);
    world->bulletAttack(-99, Vec2(2000, 2000), Vec2(3000, 3000), kParkedSpeed, -5003);
    world->update(0.f);
    // The two answers must differ, which leaves open which pair is handled first.
    EXPECT_NE(hasSnake(world, -1), hasSnake(world, -2)) << "exactly one of the two";
    EXPECT_EQ(world->getBulletId().size(), 1u);
    world->update(0.f);
    EXPECT_FALSE(hasSnake(world, -1));
    EXPECT_FALSE(hasSnake(world, -2));
    EXPECT_TRUE(world->getBulletId().empty());
}

// A running world with the shooter and its target standing still, so that only the rocket moves.
class BulletFlightTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        world = makeRunningWorld();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // world without checking it again.
        ASSERT_NE(world, nullptr);
    }
    // With invincibleMs at 0 the snake can be hit at once, because addSnake already runs one
    // zero-length frame that ends its protection. Parking comes after that.
    SingleSnake* standing(int id, const Vec2& head, float heading, int invincibleMs = 0) {
        SingleSnake* snake = addSnake(world, id, head, heading, 60, invincibleMs);
        park(snake);
        return snake;
    }
    // One bullet is added and one used, so each call fires once and leaves the stock as it was.
    // The shot goes through the map by user id, so the shooter must already be in the world's
    // list.
    void fire(SingleSnake* shooter) {
        shooter->addProper(SingleFood::kBulletCode);
        world->useProper(shooter->getUserId(), kBullet);
    }
    SingleMap* world = nullptr;
};

// The target's head is 500 units above the shooter's. At 750 units per second the rocket has gone
// 150 after 0.2 s, and comes within 52 of the target after 448 units, about 0.6 s, so both are
// settled by 0.8 s.
TEST_F(BulletFlightTest, ABulletNeverHitsItsShooterAndKillsTheFirstSnakeInItsPath) {
    SingleSnake* shooter = standing(-1, Vec2(300, 300), kHalfPi);
    standing(-2, Vec2(300, 800), 0.f);
    // Called after the test's own snakes, because they count towards the 11.
    fillPopulation(world);
    fire(shooter);
    harness->advance(0.2f);
    EXPECT_TRUE(hasSnake(world, -1)) << "the rocket starts on the shooter's own head";
    harness->advance(0.6f);
    EXPECT_TRUE(hasSnake(world, -1));
    EXPECT_FALSE(hasSnake(world, -2));
    EXPECT_TRUE(world->getBulletId().empty());
    EXPECT_EQ(world->getKillNum(), 0) << "a robot's kill is not the player's";
}

TEST_F(BulletFlightTest, TheShooterItselfFlyingIntoItsOwnRocketIsNotHit) {
    // The rocket is fired backwards relative to where the shooter then stands: it passes its head.
    SingleSnake* shooter = standing(-1, Vec2(300, 300), kHalfPi);
    fillPopulation(world);
    fire(shooter);
    // Only the head node is moved, 200 units up the rocket's path. The rocket reaches it after
    // about 0.27 s and is some 175 units beyond it at 0.5 s, so the whole pass is covered.
    shooter->getBody()[0]->setPosition(Vec2(300, 500));
    harness->advance(0.5f);
    EXPECT_TRUE(hasSnake(world, -1));
}

TEST_F(BulletFlightTest, AShieldAbsorbsThePlayersBulletWhichStillCountsAsAKill) {
    SingleSnake* player = standing(kPlayerId, Vec2(300, 300), kHalfPi);
    SingleSnake* target = standing(-2, Vec2(300, 800), 0.f);
    target->addProper(SingleFood::kShieldCode);
    // The shield has to be up before the shot; the rocket arrives about 0.6 s after it.
    world->useProper(-2, kShield);
    fillPopulation(world);
    fire(player);
    // A rocket that hit nothing would still be flying after 1 s, since its range lasts 1.333 s.
    // The empty list below therefore shows that the shield used it up.
    harness->advance(1.0f);
    EXPECT_TRUE(hasSnake(world, -2));
    EXPECT_FALSE(target->getShield());
    EXPECT_EQ(target->getBody()[0]->getChildByTag(GMSnake::kShieldEffectTag), nullptr);
    EXPECT_EQ(world->getKillNum(), 1);
    EXPECT_TRUE(world->getBulletId().empty());
}

TEST_F(BulletFlightTest, ASnakeInvincibleFromCreationLetsTheBulletPassToTheEndOfItsRange) {
    SingleSnake* player = standing(kPlayerId, Vec2(300, 300), kHalfPi);
    // Ten seconds of protection outlast the 1.5 s this test runs, so it cannot lapse while the
    // rocket passes at about 0.6 s.
    standing(-2, Vec2(300, 800), 0.f, 10000);
    fillPopulation(world);
    fire(player);
    harness->advance(1.0f);
    EXPECT_TRUE(hasSnake(world, -2));
    EXPECT_EQ(world->getBulletId().size(), 1u) << "still in flight after 1 s of 1.333 s";
    harness->advance(0.5f);
    EXPECT_TRUE(world->getBulletId().empty());
    EXPECT_EQ(world->getKillNum(), 0);
}

TEST_F(BulletFlightTest, ARocketFlownAgainStartsAsANewOneWhetherItsLastFlightEndedOrExploded) {
    SingleSnake* player = standing(kPlayerId, Vec2(300, 300), kHalfPi);
    fillPopulation(world);
    fire(player);
    ASSERT_EQ(world->getBulletId().size(), 1u);
    // Kept to compare with the nodes of later shots: the test is about the same node being flown
    // again, not an equal one.
    engine::Node* first = world->getChildByTag(world->getBulletId()[0]);
    ASSERT_NE(first, nullptr);
    harness->advance(1.5f);  // past the end of its range
    ASSERT_TRUE(world->getBulletId().empty());

    // The next shot, from elsewhere and by another shooter, along another heading.
    SingleSnake* robot = standing(-2, Vec2(2000, 600), 0.f);
    fire(robot);
    ASSERT_EQ(world->getBulletId().size(), 1u);
    int id = world->getBulletId()[0];
    engine::Node* again = world->getChildByTag(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first) << "the ended rocket flies again";
    EXPECT_EQ(again->getParent(), world);
    EXPECT_EQ(again->getLocalZOrder(), 20);
    EXPECT_EQ(foodLayer::foodValue(again), -2) << "the new shooter's id";
    EXPECT_EQ(again->getPosition(), Vec2(2000, 600));
    // The picture points up and rotation runs clockwise, so heading 0, to the right, is 90
    // degrees, just as heading up was 0.
    EXPECT_NEAR(again->getRotation(), 90.f, 1e-3);
    ASSERT_EQ(again->getChildrenCount(), 1u) << "one trail, not the last flight's as well";
    auto* trail = dynamic_cast<engine::ParticleSystem*>(again->getChildren()[0]);
    ASSERT_NE(trail, nullptr);
    // No frame has run since the shot, so any particle here would be left from the previous
    // flight.
    EXPECT_EQ(trail->getParticleCount(), 0) << "the trail starts afresh";
    EXPECT_TRUE(trail->isActive());

    // The whole new flight: 1000 units at 750 per second, ending at its own range.
    harness->advance(1.0f);
    EXPECT_EQ(world->getBulletId().size(), 1u) << "still in flight after 1 s of 1.333 s";
    // One second at 750 units per second, with a margin of 15: a little more than the 11.7 units
    // flown in one frame of 1/64 s.
    EXPECT_NEAR(again->getPositionX(), 2000.f + 750.f, 15.f);
    EXPECT_GT(trail->getParticleCount(), 0);
    harness->advance(0.5f);
    EXPECT_TRUE(world->getBulletId().empty());
    EXPECT_EQ(again->getParent(), nullptr);

    // A rocket that exploded on a snake flies again as well, and still hits.
    standing(-3, Vec2(2600, 600), 0.f);
    // The target is 600 units ahead, so the rocket is within 52 of it after 548 units, about 0.73
    // s, and explodes inside the second that follows.
    fire(robot);
    harness->advance(1.0f);
    EXPECT_FALSE(hasSnake(world, -3));
    ASSERT_TRUE(world->getBulletId().empty());
    fire(player);
    ASSERT_EQ(world->getBulletId().size(), 1u);
    EXPECT_EQ(world->getChildByTag(world->getBulletId()[0]), first);
    EXPECT_EQ(foodLayer::foodValue(first), kPlayerId);
}

// The match makes rockets ahead; more shots at once than that still each fly their own rocket to the end
// of their range.
TEST_F(BulletFlightTest, MoreRocketsAtOnceThanWereMadeAheadEachFlyToTheEnd) {
    SingleSnake* player = standing(kPlayerId, Vec2(300, 300), kHalfPi);
    fillPopulation(world);
    // Three more than are made ahead, so the last shots cannot be served from the prepared
    // rockets.
    const size_t shots = MapCreate::kPreparedRockets + 3;
    for (size_t i = 0; i < shots; ++i) fire(player);
    // A copy, because the world's own list empties as the flights end.
    std::vector<int> bullets = world->getBulletId();
    ASSERT_EQ(bullets.size(), shots);
    std::vector<engine::Node*> rockets;
    for (int id : bullets) {
        engine::Node* rocket = world->getChildByTag(id);
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->getChildrenCount(), 1u) << "its trail";
        // Each rocket is compared with those before it, which covers every pair once.
        for (engine::Node* other : rockets) EXPECT_NE(other, rocket);
        rockets.push_back(rocket);
    }
    harness->advance(1.0f);
    EXPECT_EQ(world->getBulletId().size(), shots) << "still in flight after 1 s of 1.333 s";
    harness->advance(0.5f);
    EXPECT_TRUE(world->getBulletId().empty());
    // The nodes are read after their flights, so they must still exist once they are off the
    // world.
    for (engine::Node* rocket : rockets) EXPECT_EQ(rocket->getParent(), nullptr);
}

TEST_F(BulletFlightTest, BulletsAndRobotsNeverShareAnIdEvenWhenRobotsSpawnBetweenShots) {
    SingleSnake* player = standing(kPlayerId, Vec2(300, 300), 0.f);
    fire(player);
    // The robot is created between the shots and takes its id from the same counter. It is the
    // newest snake, hence the last in the list.
    world->newSnake();
    int robotId = world->getSingleSnake().back()->getUserId();
    fire(player);
    std::vector<int> bullets = world->getBulletId();
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_NE(bullets[0], bullets[1]);
    EXPECT_EQ(std::count(bullets.begin(), bullets.end(), robotId), 0);
    // Bullets are looked up by tag among the world's children, where addSnake also tags snakes
    // with their user ids, so a shared id could return the wrong node.
    EXPECT_NE(world->getChildByTag(bullets[0]), world->getChildByTag(bullets[1]));
}

}  // namespace

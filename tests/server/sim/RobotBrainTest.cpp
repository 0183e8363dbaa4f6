// The robots' decisions, one at a time, on a world whose robot the case lays out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/RobotBrain.h"
#include "sim/Snake.h"
#include "sim/World.h"
#include "sim/WorldState.h"

namespace {

using sim::RobotBrain;
using sim::Snake;
using sim::Vec2;
using sim::WorldState;

constexpr float kPi = 3.14159265f;

sim::WorldConfig quiet(uint64_t seed = 5) {
    sim::WorldConfig cfg;
    cfg.robotFill = 0;
    cfg.foodTarget = 0;
    cfg.maxPowerUps = 0;
    cfg.seed = seed;
    return cfg;
}

class RobotBrainTest : public ::testing::Test {
protected:
    RobotBrainTest() : world(quiet(), 0) {}

    // A robot whose head stands at `head` with its body trailing behind along the heading.
    Snake& robot(Vec2 head, float heading, int segments = 5) {
        sim::SnakeSetup setup;
        setup.robot = true;
        setup.born = {1600, 1600};
        setup.hasHeading = true;
        setup.heading = heading;
        sim::AddResult r = world.addSnake(setup, 0);
        EXPECT_EQ(r.result, sim::SimResult::Ok);
        Snake& s = *world.find(r.id);
        lay(s, head, heading, segments);
        return s;
    }

    void lay(Snake& s, Vec2 head, float heading, int segments) {
        s.body.clear();
        for (int i = 0; i < segments; ++i)
            s.body.push_back(Vec2{head.x - 23.f * i * std::cos(heading), head.y - 23.f * i * std::sin(heading)});
        s.heading = heading;
        s.target = heading;
        s.mass = segments * 12;
        world.rebuildGrid();
    }

    int slotOf(const Snake& s) const { return world.slotOf(s.id); }

    WorldState world;
    const int64_t later = 4000;  // past every creation invincibility
};

TEST_F(RobotBrainTest, AtTheFieldsEdgeItTurnsBackInsideXRulesFirst) {
    struct Case {
        Vec2 head;
        float lo, hi;
    } cases[] = {
        {{50, 1600}, -kPi / 2, kPi / 2},   {{50, 50}, -kPi / 2, kPi / 2},  // x before y
        {{3150, 1600}, kPi / 2, kPi},      {{1600, 50}, 0.f, kPi},
        {{1600, 3150}, -kPi, 0.f},
    };
    for (const Case& c : cases) {
        for (float heading : {0.f, kPi / 2, kPi, -kPi / 2}) {
            Snake& s = robot(c.head, heading);
            RobotBrain::think(world, slotOf(s), later);
            // The draw lands in [lo, hi); the robot turns toward it by at most 1 rad.
            float target = s.robotTarget;
            float wrapped = target > kPi ? target - 2 * kPi : target;
            if (c.lo >= kPi / 2) {
                EXPECT_TRUE(target >= c.lo - 1e-5f && target < 3 * kPi / 2) << c.head.x << " " << target;
            } else {
                EXPECT_TRUE(wrapped >= c.lo - 1e-5f && wrapped < c.hi) << c.head.x << "," << c.head.y << " " << target;
            }
            float turned = std::fabs(std::remainder(s.heading - heading, 2 * kPi));
            EXPECT_LE(turned, 1.0f + 1e-5f);
            world.removeSnake(s.id, later);
        }
    }
}

TEST_F(RobotBrainTest, ARobotLongerThan150SegmentsMakesNoDecisions) {
    Snake& s = robot({1600, 1600}, 0.f, 151);
    s.held[2] = 1;
    s.robotTarget = 2.f;
    lay(s, {50, 1600}, kPi, 151);  // even at the edge
    RobotBrain::think(world, slotOf(s), later);
    EXPECT_FLOAT_EQ(s.heading, kPi);
    EXPECT_EQ(s.held[2], 1);
}

TEST_F(RobotBrainTest, AHeldShieldGoesUpAndAHeldRocketFliesWhenUnshielded) {
    Snake& s = robot({1600, 1600}, 0.f);
    s.held[0] = 1;
    s.held[2] = 1;
    RobotBrain::think(world, slotOf(s), later);
    EXPECT_TRUE(s.shieldOn(later));
    EXPECT_EQ(s.held[2], 0);
    EXPECT_EQ(s.held[0], 0);  // the same decision fires the rocket after raising the shield
    ASSERT_EQ(world.events.shots.size(), 1u);
    EXPECT_EQ(world.events.shots[0].bullet.shooter, s.id);

    // Shielded, it only seeks food: a new rocket stays held.
    s.held[0] = 1;
    RobotBrain::think(world, slotOf(s), later + 150);
    EXPECT_EQ(s.held[0], 1);
}

TEST_F(RobotBrainTest, ABodyAheadOnTheLeftTurnsItRight) {
    Snake& other = robot({1680, 1640}, -kPi / 2);
    Snake& s = robot({1600, 1600}, 0.f);
    (void)other;  // its body runs up x = 1680 from y = 1640: 89 units ahead and to the left of s
    RobotBrain::think(world, slotOf(s), later);
    EXPECT_FLOAT_EQ(s.robotTarget, -1.57f);
    EXPECT_FLOAT_EQ(s.heading, -1.0f);  // 1 rad per steering call
}

TEST_F(RobotBrainTest, ABodyBehindStillCountsAsActedAndKeepsTheHeading) {
    Snake& other = robot({1500, 1650}, kPi / 2);
    Snake& s = robot({1600, 1600}, 0.f);
    (void)other;
    for (int i = 0; i < 30; ++i) world.addFood({1700.f + i, 1600}, 3, 1, sim::kNoSnake);  // food ahead ignored
    RobotBrain::think(world, slotOf(s), later);
    EXPECT_FLOAT_EQ(s.heading, 0.f);
    EXPECT_FLOAT_EQ(s.robotTarget, 0.f);
}

TEST_F(RobotBrainTest, RichFoodOffTheHeadingDrawsItAndCallsTheMagnet) {
    Snake& s = robot({1650, 1650}, 0.f);
    s.held[1] = 1;
    // A rich patch straight above the head (cell row 17, column 16): more than 60 degrees off the heading.
    for (int i = 0; i < 12; ++i) world.addFood({1650.f + (i % 3), 1750.f + (i / 3)}, 3, 1, sim::kNoSnake);
    Vec2 target;
    EXPECT_EQ(RobotBrain::goodFood(world, s, target), 2);
    RobotBrain::think(world, slotOf(s), later);
    EXPECT_GT(s.heading, 0.5f);  // turned toward the patch
    EXPECT_TRUE(s.magnetOn(later));
    EXPECT_EQ(s.held[1], 0);
}

TEST_F(RobotBrainTest, AnEmptyFieldLeavesTheSearchDirectionAndFindsNothing) {
    Snake& s = robot({1650, 1650}, 0.f);
    int dir = 3;
    EXPECT_EQ(RobotBrain::maxFoodMass(world, dir, 16, 16, 4), 0);
    EXPECT_EQ(dir, 3);
    Vec2 target{-1, -1};
    EXPECT_EQ(RobotBrain::goodFood(world, s, target), 0);
    EXPECT_FLOAT_EQ(target.x, -1.f);
}

TEST_F(RobotBrainTest, FoodGridFoldsHeavyCells) {
    // 850 in one cell reads 858; 1200 reads 208 (a power-up code plus plain food).
    for (int i = 0; i < 283; ++i) world.addFood({1250, 1250}, 3, 1, sim::kNoSnake);
    world.addFood({1250, 1250}, 1, 1, sim::kNoSnake);
    EXPECT_EQ(world.food().gridValue(12, 12), 858);
    world.addFood({2050, 2050}, sim::kFoodMagnet, sim::kFoodMagnet, sim::kNoSnake);
    for (int i = 0; i < 100; ++i) world.addFood({2050, 2050}, 2, 1, sim::kNoSnake);
    EXPECT_EQ(world.food().gridValue(20, 20), 208);
}

}  // namespace

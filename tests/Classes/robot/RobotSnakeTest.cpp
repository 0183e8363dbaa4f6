// The robot's decisions: the turn limit, the grid search and its verdicts, edge escapes, snake avoidance,
// power-up use and the length cut-off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../food/MatchFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "game/GameValues.h"
#include "game/RobotSnake.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"

using engine::Vec2;

namespace {

constexpr float kPi = game::kPiF;

class RobotSnakeTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        world = makeWorld();
        for (auto& row : world->getFoodGrid()) std::fill(row.begin(), row.end(), 0);
    }
    void setCell(int row, int col, int value) {
        world->getFoodGrid()[static_cast<size_t>(row)][static_cast<size_t>(col)] = value;
    }
    // `cells` cells of one value in a line from (row, col) along direction `dir`, (row, col) itself left out.
    void setLine(int row, int col, int dir, int cells, int value) {
        for (int i = 1; i <= cells; ++i)
            setCell(row + i * RobotSnake::kRowStep[dir], col + i * RobotSnake::kColumnStep[dir], value);
    }
    void clearGrid() {
        for (auto& row : world->getFoodGrid()) std::fill(row.begin(), row.end(), 0);
    }
    SingleMap* world = nullptr;
};

// The match places no gears, so a test that needs them sets the count itself.
class GearWorld : public SingleMap {
public:
    void setGearCount(int count) { _gearNum = count; }
};

struct Gear {
    Vec2 position;
    float width;
};

class RobotGearTest : public RobotSnakeTest {
protected:
    GearWorld* makeGearWorld(const std::vector<Gear>& gears, int count) {
        auto* gearWorld = new GearWorld();
        worlds.push_back(gearWorld);  // released after the test
        EXPECT_TRUE(gearWorld->init());
        gearWorld->singleMapInit(3, nullptr, nullptr, 1);
        clearSnakes(gearWorld);
        clearFood(gearWorld);
        for (size_t i = 0; i < gears.size(); ++i) {
            engine::Sprite* gear = engine::Sprite::create();
            gear->setContentSize(engine::Size(gears[i].width, gears[i].width));
            gear->setPosition(gears[i].position);
            gearWorld->addChild(gear, 15, SingleMap::kGearTagBase + static_cast<int>(i));
        }
        gearWorld->setGearCount(count);
        return gearWorld;
    }
};

struct TurnCase {
    float current;
    float target;
    float expected;
};

TEST_F(RobotSnakeTest, SteeringTurnsAtMostOneRadianTheShorterWayAndRemembersTheTarget) {
    const TurnCase cases[] = {
        {0.f, 0.5f, 0.5f},            // within the limit: exactly the target
        {0.f, 1.0f, 1.0f},            // exactly the limit
        {0.f, 1.5f, 1.0f},            // left by one step
        {0.f, -1.5f, -1.0f},          // right by one step
        {3.0f, -3.0f, -3.0f},         // across the +-pi seam: 0.283 apart
        {3.0f, -1.0f, 4.0f - 2 * kPi},  // the short way crosses the seam upwards and wraps
        {-3.0f, 1.0f, 2 * kPi - 4.0f},  // ... and downwards
    };
    for (const TurnCase& c : cases) {
        RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), 0.f);
        robot->setRadian(c.current);
        robot->setSnakeDir(c.target);
        EXPECT_NEAR(robot->getRadian(), c.expected, 1e-5) << c.current << " -> " << c.target;
        EXPECT_EQ(robot->getTargetDir(), c.target);
        clearSnakes(world);
    }
}

struct Cell {
    int row, col, value;
};

struct SearchCase {
    const char* name;
    std::vector<Cell> cells;
    int row, col, dirIn;
    int total;
    int dirOut;
};

// The search scores every three-step path that never reverses a step, from an empty 33 x 33 grid with a
// few cells filled.
TEST_F(RobotSnakeTest, GridSearchFindsTheBestNonReversingPathAndKeepsTheLowerIndexOnTies) {
    const SearchCase cases[] = {
        {"empty grid keeps the incoming direction", {}, 15, 15, 3, 0, 3},
        // Three steps that turn (0, 5, 3) come back to the start, which then counts a second time.
        {"a loop may come back to the start", {{15, 15, 4}}, 15, 15, 3, 8, 0},
        {"the best line beats a lone cell", {{15, 16, 5}, {15, 17, 5}, {15, 18, 5}, {18, 15, 9}}, 15, 15, 0, 15, 7},
        // Three steps up or three steps down are worth the same; the first index that reaches one wins.
        {"equal paths: the lower index wins", {{18, 15, 6}, {12, 15, 6}}, 15, 15, 3, 6, 0},
        // Stepping back and forth (7, 3, 7) would count the 10 twice; the best honest path takes the 10
        // and the start cell once each: 0, 5, 3.
        {"no path steps back", {{15, 16, 10}, {15, 15, 1}}, 15, 15, 7, 12, 0},
        {"cells past the usable band count nothing", {{15, 31, 50}, {15, 30, 2}}, 15, 29, 7, 2, 0},
        {"a start outside the band scores nothing", {{0, 15, 9}, {1, 15, 9}}, 0, 15, 1, 0, 1},
    };
    for (const SearchCase& c : cases) {
        std::vector<std::vector<int>> cells(SingleMap::kGridCells, std::vector<int>(SingleMap::kGridCells, 0));
        for (const Cell& cell : c.cells) cells[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] = cell.value;
        std::vector<int*> rows;
        for (auto& row : cells) rows.push_back(row.data());
        RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), 0.f);
        int dir = c.dirIn;
        EXPECT_EQ(robot->MaxFoodMass(dir, c.row, c.col, rows.data(), RobotSnake::kSearchDepth), c.total) << c.name;
        EXPECT_EQ(dir, c.dirOut) << c.name;
        clearSnakes(world);
    }
}

struct VerdictCase {
    const char* name;
    int start, first, second, third;  // the head's cell and the three cells to its right
    int verdict;
    Vec2 target;
};

// Head in cell (15, 15) heading along +x; the best path runs right through (15, 16), (15, 17), (15, 18). The
// 3 x 3 block around the first step holds the start cell and the first two steps.
TEST_F(RobotSnakeTest, FoodVerdictFollowsThePathTotalAndTheBlockAroundTheFirstStep) {
    const VerdictCase cases[] = {
        {"total 9 is not worth following", 0, 9, 0, 0, 0, Vec2(0, 0)},
        {"total 24, block 19: food", 0, 9, 10, 5, 1, Vec2(323.5f / 19 * 100, 1550)},
        {"total 24, block 20: rich food", 1, 9, 10, 4, 2, Vec2((16.5f * 9 + 17.5f * 10 + 15.5f) / 20 * 100, 1550)},
        {"total 25: rich food whatever the block", 0, 1, 1, 23, 2, Vec2(1650 + 50, 1550)},
        // Tied with the path up-right then down-right, which index 0 wins; its block is empty, so the target
        // is the centre of the first step's cell.
        {"total 10 through an empty block", 0, 0, 0, 10, 1, Vec2(1650, 1650)},
        // Tied again, through (16, 16): its block holds only the start cell's 1, too little for a centre of
        // mass, so the target is the first step's own centre.
        {"a block of mass 1 aims at the first step", 1, 0, 0, 9, 1, Vec2(1650, 1650)},
    };
    for (const VerdictCase& c : cases) {
        for (auto& row : world->getFoodGrid()) std::fill(row.begin(), row.end(), 0);
        setCell(15, 15, c.start);
        setCell(15, 16, c.first);
        setCell(15, 17, c.second);
        setCell(15, 18, c.third);
        RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), 0.f);
        Vec2 target(0, 0);
        EXPECT_EQ(robot->GoodFoodContion(target), c.verdict) << c.name;
        EXPECT_NEAR(target.x, c.target.x, 0.01f) << c.name;
        EXPECT_NEAR(target.y, c.target.y, 0.01f) << c.name;
        clearSnakes(world);
    }
}

TEST_F(RobotSnakeTest, RichFoodAsksForTheMagnetAndATargetWithinSixtyDegreesNeedsNoSteering) {
    setCell(15, 16, 5);
    setCell(15, 17, 5);
    setCell(15, 18, 20);
    RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), 0.f);
    robot->addProper(SingleFood::kMagnetCode);
    EXPECT_EQ(robot->FoodCondition(), 1);
    EXPECT_TRUE(robot->getEatDistanse());
    EXPECT_EQ(robot->getMagnetNum(), 0);
    EXPECT_EQ(robot->getTargetDir(), 0.f) << "the food lies ahead: no steering call";
    EXPECT_EQ(robot->getBoostStamp(), engine::Clock::timeOfDay().seconds);
}

struct OctantCase {
    float heading;
    int octant;  // the direction index whose reverse the search may not take first
};

// The first step of the search may not reverse the heading's octant (a = the heading in degrees, octant
// floor(a / 45) mod 8). Three cells of 4 along the reverse are then out of reach (at best two of them, 8),
// while along any other direction they make 12.
TEST_F(RobotSnakeTest, TheSearchNeverStartsAgainstTheHeadingsOctant) {
    const OctantCase cases[] = {
        {0.f, 0},  {0.1f, 0},  {0.9f, 1},  {1.67f, 2}, {2.5f, 3},
        {3.09f, 3}, {-3.09f, 4}, {-2.0f, 5}, {-1.0f, 6}, {-0.1f, 7},
    };
    for (const OctantCase& c : cases) {
        for (int shift : {4, 5, 3}) {
            int along = (c.octant + shift) % 8;
            clearGrid();
            setLine(15, 15, along, 3, 4);
            RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), c.heading);
            Vec2 target;
            EXPECT_EQ(robot->GoodFoodContion(target), shift == 4 ? 0 : 1)
                << "heading " << c.heading << ", food along " << along;
            clearSnakes(world);
        }
    }
}

struct SteerCase {
    const char* name;
    float offHeading;  // the heading minus the direction of the food
    bool steers;
};

// One food cell of 10 at (16, 16), next to the head's cell: whichever first step the search takes, its block
// holds the food, so the target is the cell's centre, 45 degrees above +x from the head.
TEST_F(RobotSnakeTest, FoodMoreThanSixtyDegreesOffTheHeadingTurnsTheRobotTowardIt) {
    const float toFood = std::atan2(100.f, 100.f);
    const float degree = kPi / 180;
    const SteerCase cases[] = {
        {"straight ahead", 0.f, false},
        {"59 degrees to the left", -59 * degree, false},
        {"59 degrees to the right", 59 * degree, false},
        {"61 degrees to the left", -61 * degree, true},
        {"61 degrees to the right", 61 * degree, true},
        {"behind", kPi, true},
    };
    setCell(16, 16, 10);
    for (const SteerCase& c : cases) {
        float heading = toFood + c.offHeading;
        if (heading > kPi) heading -= 2 * kPi;
        RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), heading);
        EXPECT_EQ(robot->FoodCondition(), 1) << c.name;
        if (c.steers) {
            EXPECT_NEAR(robot->getTargetDir(), toFood, 1e-5) << c.name;
            EXPECT_NE(robot->getRadian(), heading) << c.name;
        } else {
            EXPECT_EQ(robot->getTargetDir(), 0.f) << c.name;
            EXPECT_EQ(robot->getRadian(), heading) << c.name;
        }
        clearSnakes(world);
    }
}

struct MagnetCase {
    const char* name;
    int third;           // the last of three cells ahead, after two of 5
    bool magnetOn;       // a magnet already working
    int magnetsLeft;     // of the two in stock
    bool stamped;
};

TEST_F(RobotSnakeTest, OnlyRichFoodAsksForAMagnetAndOnlyWhenNoneIsWorking) {
    const MagnetCase cases[] = {
        {"plain food", 5, false, 2, false},  // total 15, block 10
        {"rich food", 20, false, 1, true},
        {"rich food under a working magnet", 20, true, 2, true},
    };
    engine::Clock::advanceSeconds(100);
    for (const MagnetCase& c : cases) {
        clearGrid();
        setCell(15, 16, 5);
        setCell(15, 17, 5);
        setCell(15, 18, c.third);
        RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), 0.f);
        robot->addProper(SingleFood::kMagnetCode);
        robot->addProper(SingleFood::kMagnetCode);
        if (c.magnetOn) robot->setEatDistanse(true);
        EXPECT_EQ(robot->FoodCondition(), 1) << c.name;
        EXPECT_EQ(robot->getMagnetNum(), c.magnetsLeft) << c.name;
        EXPECT_EQ(robot->getEatDistanse(), c.magnetOn || c.magnetsLeft < 2) << c.name;
        EXPECT_EQ(robot->getBoostStamp(), c.stamped ? engine::Clock::timeOfDay().seconds : 0) << c.name;
        clearSnakes(world);
    }
}

struct BoostCase {
    int64_t stampFromNow;  // seconds
    bool kept;
};

// At the edge, so that the escape ends the tick before food seeking could release the boost as well.
TEST_F(RobotSnakeTest, BoostIsReleasedTwoSecondsAfterTheLastRichFoodOrWhenTheStampLiesAhead) {
    const BoostCase cases[] = {{0, true}, {-1, true}, {-2, false}, {-100, false}, {1, false}};
    engine::Clock::advanceSeconds(1000);
    for (const BoostCase& c : cases) {
        RobotSnake* robot = addRobot(world, -1, Vec2(50, 1600), 0.f);
        robot->setSpeed(true);
        robot->setBoostStamp(engine::Clock::timeOfDay().seconds + c.stampFromNow);
        robot->RobotSnakeGo();
        EXPECT_EQ(robot->getBoostWanted(), c.kept) << "stamp " << c.stampFromNow << " s from now";
        clearSnakes(world);
    }
}

TEST_F(RobotSnakeTest, FindingNoFoodReleasesTheBoostAndFindingFoodKeepsIt) {
    for (int food : {0, 10}) {
        clearGrid();
        setCell(15, 17, food);
        RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), 0.f);
        robot->setSpeed(true);
        EXPECT_EQ(robot->FoodCondition(), food ? 1 : 0) << food;
        EXPECT_EQ(robot->getBoostWanted(), food != 0) << food;
        clearSnakes(world);
    }
}

// A snake ahead on the robot's left, 92 away, and food 26.6 degrees above +x: unshielded the robot turns
// away from the snake, shielded it goes for the food.
TEST_F(RobotSnakeTest, AShieldedRobotIgnoresSnakesAndSeeksFood) {
    const float h = 1.67f;
    setCell(16, 17, 10);
    for (bool shielded : {false, true}) {
        RobotSnake* robot = addRobot(world, -1, Vec2(1550, 1550), h);
        addSnake(world, -2, Vec2(1530, 1640), 0.f);
        robot->setShield(shielded);
        EXPECT_EQ(robot->RobotSnakeGo(), 1) << shielded;
        EXPECT_NEAR(robot->getTargetDir(), shielded ? std::atan2(100.f, 200.f) : h - 1.57f, 1e-4) << shielded;
        clearSnakes(world);
    }
}

struct EdgeCase {
    Vec2 head;
    float lo, hi;
};

TEST_F(RobotSnakeTest, AtTheEdgeTheRobotTurnsToARandomDirectionAwayFromItTestingXFirst) {
    const EdgeCase cases[] = {
        {Vec2(50, 1600), -kPi / 2, kPi / 2},     {Vec2(3150, 1600), kPi / 2, 3 * kPi / 2},
        {Vec2(1600, 50), 0, kPi},                {Vec2(1600, 3150), -kPi, 0},
        {Vec2(50, 50), -kPi / 2, kPi / 2},       {Vec2(3150, 3150), kPi / 2, 3 * kPi / 2},
        {Vec2(1600, 3150), -kPi, 0},
    };
    engine::Random::shared().seed(12345);
    for (const EdgeCase& c : cases) {
        RobotSnake* robot = addRobot(world, -1, c.head, 0.f);
        float seen_lo = 100.f, seen_hi = -100.f;
        for (int draw = 0; draw < 200; ++draw) {
            ASSERT_EQ(robot->WallCondition(), 1);
            float target = robot->getTargetDir();
            EXPECT_GE(target, c.lo - 1e-6f);
            EXPECT_LT(target, c.hi);
            seen_lo = std::min(seen_lo, target);
            seen_hi = std::max(seen_hi, target);
        }
        // Spread over the range, not one fixed escape.
        EXPECT_LT(seen_lo, c.lo + 0.3f) << c.head.x << "," << c.head.y;
        EXPECT_GT(seen_hi, c.hi - 0.3f) << c.head.x << "," << c.head.y;
        // Drawn from the engine's Mersenne Twister: the same seed, the same escape.
        engine::Random::shared().seed(777);
        double u = engine::Random::shared().real(0.0, 1.0);
        engine::Random::shared().seed(777);
        robot->WallCondition();
        EXPECT_FLOAT_EQ(robot->getTargetDir(), static_cast<float>(c.lo + u * (c.hi - c.lo)))
            << c.head.x << "," << c.head.y;
        clearSnakes(world);
    }
    RobotSnake* inside = addRobot(world, -1, Vec2(100, 3100), 0.f);
    EXPECT_EQ(inside->WallCondition(), 0) << "100 and 3100 themselves are inside";
}

struct ThreatCase {
    const char* name;
    Vec2 other;      // the other snake's head; its body trails to its left (-x)
    int acted;
    float expected;  // new target, with the heading +y
};

TEST_F(RobotSnakeTest, ASnakeWithin120TurnsTheRobotAwayOrHoldsTheHeadingWhenItIsBehind) {
    const float h = kPi / 2;
    const ThreatCase cases[] = {
        {"ahead on the left", Vec2(1580, 1700), 1, h - 1.57f},
        {"ahead on the right", Vec2(1700, 1690), 1, h + 1.57f},
        {"behind", Vec2(1650, 1500), 1, h},
        // 1.57 falls short of a right angle, so a point dead ahead lies a little on the left.
        {"dead ahead, 119 away", Vec2(1600, 1719), 1, h - 1.57f},
        {"dead ahead, 121 away", Vec2(1600, 1721), 0, 0.f},
    };
    for (const ThreatCase& c : cases) {
        RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), h);
        addSnake(world, -2, c.other, 0.f);
        EXPECT_EQ(robot->SnakeCondition(), c.acted) << c.name;
        EXPECT_NEAR(robot->getTargetDir(), c.expected, 1e-4) << c.name;
        clearSnakes(world);
    }
    RobotSnake* alone = addRobot(world, -1, Vec2(1600, 1600), h);
    addSnake(world, -2, Vec2(1600, 1800), 0.f);
    EXPECT_EQ(alone->SnakeCondition(), 0) << "the nearest segment is 200 away";
}

TEST_F(RobotSnakeTest, OnlyTheFirstThreateningSnakeInTheListCounts) {
    const float h = kPi / 2;
    RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), h);
    addSnake(world, -2, Vec2(1700, 1690), 0.f);  // ahead on the right, farther
    addSnake(world, -3, Vec2(1580, 1650), 0.f);  // ahead on the left, nearer
    ASSERT_EQ(robot->SnakeCondition(), 1);
    EXPECT_NEAR(robot->getTargetDir(), h + 1.57f, 1e-4);
}

struct GearCase {
    const char* name;
    std::vector<Gear> gears;
    int count;       // the map's gear count
    int acted;
    float expected;  // new target, with the heading +y
};

// Clearance is the distance from the head to a gear's centre less half its width; below 200 the gear with
// the least clearance is avoided like a snake's body.
TEST_F(RobotGearTest, AGearWithinReachTurnsTheRobotAwayTheNearestFirst) {
    const float h = kPi / 2;
    const GearCase cases[] = {
        {"ahead on the left", {{Vec2(1550, 1750), 40}}, 1, 1, h - 1.57f},
        {"ahead on the right", {{Vec2(1650, 1750), 40}}, 1, 1, h + 1.57f},
        {"behind: the heading is kept, and the rule has acted", {{Vec2(1650, 1450), 40}}, 1, 1, h},
        {"250 away but 120 wide", {{Vec2(1600, 1850), 120}}, 1, 1, h - 1.57f},
        {"250 away and 80 wide", {{Vec2(1600, 1850), 80}}, 1, 0, 0.f},
        {"the least clearance wins", {{Vec2(1650, 1750), 40}, {Vec2(1560, 1700), 40}}, 2, 1, h - 1.57f},
        {"equal clearances: the earlier gear", {{Vec2(1550, 1750), 40}, {Vec2(1650, 1750), 40}}, 2, 1, h - 1.57f},
        {"a gear past the count is not looked at", {{Vec2(1600, 2600), 40}, {Vec2(1550, 1700), 40}}, 1, 0, 0.f},
    };
    for (const GearCase& c : cases) {
        GearWorld* gearWorld = makeGearWorld(c.gears, c.count);
        RobotSnake* robot = addRobot(gearWorld, -1, Vec2(1600, 1600), h);
        EXPECT_EQ(robot->WallCondition(), c.acted) << c.name;
        EXPECT_NEAR(robot->getTargetDir(), c.expected, 1e-4) << c.name;
    }
}

// The side test turns by 1.57 in double precision. A gear 2000 ahead and 1.5926 to the right lies just
// left of the line 1.57 rad off the heading (cut at 1.59265) though just right of it for 1.57 rounded to a
// float (1.59255), so the robot turns right.
TEST_F(RobotGearTest, TheSideOfAGearIsJudgedWithTheTurnInDoublePrecision) {
    GearWorld* gearWorld = makeGearWorld({{Vec2(2500, 998.4074f), 3800}}, 1);
    RobotSnake* robot = addRobot(gearWorld, -1, Vec2(500, 1000), 0.f);
    ASSERT_EQ(robot->WallCondition(), 1);
    EXPECT_FLOAT_EQ(robot->getTargetDir(), -1.57f);
}

TEST_F(RobotSnakeTest, AThreatBehindStillEndsTheTickBeforeFoodSeeking) {
    const float h = kPi / 2;
    // Rich food to the right that would otherwise turn the robot.
    setCell(16, 17, 10);
    setCell(16, 18, 10);
    setCell(16, 19, 10);
    RobotSnake* robot = addRobot(world, -1, Vec2(1650, 1650), h);
    addSnake(world, -2, Vec2(1700, 1560), 0.f);
    robot->RobotSnakeGo();
    EXPECT_NEAR(robot->getTargetDir(), h, 1e-5);
    EXPECT_NEAR(robot->getRadian(), h, 1e-5);
}

TEST_F(RobotSnakeTest, ARobotUsesAStockedShieldThenFiresAStockedBulletEachTick) {
    RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), 0.f);
    robot->addProper(SingleFood::kShieldCode);
    robot->addProper(SingleFood::kBulletCode);
    robot->addProper(SingleFood::kBulletCode);
    // Not yet shielded: the shield goes on, then a bullet flies in the same tick.
    robot->RobotSnakeGo();
    EXPECT_TRUE(robot->getShield());
    EXPECT_EQ(robot->getShieldNum(), 0);
    EXPECT_EQ(robot->getBulletNum(), 1);
    EXPECT_EQ(world->getBulletId().size(), 1u);
    robot->RobotSnakeGo();
    EXPECT_EQ(robot->getBulletNum(), 1) << "a shielded robot does not fire";
    robot->setShield(false);
    robot->RobotSnakeGo();
    EXPECT_EQ(robot->getBulletNum(), 0);
    EXPECT_EQ(world->getBulletId().size(), 2u);
}

struct LengthCase {
    int segments;
    bool thinks;
};

TEST_F(RobotSnakeTest, ARobotLongerThan150SegmentsMakesNoDecisions) {
    const LengthCase cases[] = {{150, true}, {151, false}, {200, false}};
    for (const LengthCase& c : cases) {
        // At the edge, with a target, boost wanted and a shield in stock: every rule would act.
        RobotSnake* robot = addRobot(world, -1, Vec2(50, 1600), 2.0f, c.segments * 12);
        ASSERT_EQ(static_cast<int>(robot->getBody().size()), c.segments);
        robot->setTargetDir(2.5f);
        robot->setSpeed(true);
        robot->addProper(SingleFood::kShieldCode);
        robot->RobotSnakeGo();
        EXPECT_EQ(robot->getRadian() != 2.0f, c.thinks) << c.segments;
        EXPECT_EQ(robot->getBoostWanted(), !c.thinks) << c.segments;
        EXPECT_EQ(robot->getTargetDir() != 2.5f, c.thinks) << c.segments;
        clearSnakes(world);

        // Inside the field with a shield and a bullet in stock: a robot that thinks uses both.
        RobotSnake* inside = addRobot(world, -1, Vec2(1600, 1600), 2.0f, c.segments * 12);
        inside->addProper(SingleFood::kShieldCode);
        inside->addProper(SingleFood::kBulletCode);
        inside->RobotSnakeGo();
        EXPECT_EQ(inside->getShield(), c.thinks) << c.segments;
        EXPECT_EQ(inside->getBulletNum(), c.thinks ? 0 : 1) << c.segments;
        clearSnakes(world);
    }
}

TEST_F(RobotSnakeTest, ATargetOfExactlyZeroIsNotReapplied) {
    const std::pair<float, float> cases[] = {{0.f, 2.0f}, {1.5f, 1.5f}};  // stored target -> direction after
    for (const auto& [target, after] : cases) {
        RobotSnake* robot = addRobot(world, -1, Vec2(1600, 1600), 2.0f);
        robot->setTargetDir(target);
        robot->RobotSnakeGo();
        EXPECT_NEAR(robot->getRadian(), after, 1e-6) << "target " << target;
        clearSnakes(world);
    }
}

}  // namespace

// The single-player world: spawning and the population rule, walls and contacts with their kill credits,
// remains of the dead, the food grid, the leaderboard order and the time-out.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "game/GameValues.h"
#include "game/MatchStats.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace {

constexpr float kPi = game::kPiF;

class WorldMapTest : public GameFixture {};

// The plain food kind an item shows: the food sheet's frame its picture is cut from; -1 for none.
int kindOf(const engine::Node* item) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(item);
    if (!sprite || !sprite->getTexture()) return -1;
    for (int kind = 0; kind < 12; ++kind) {
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(foodLayer::foodSp(kind));
        if (frame && frame->getTexture() == sprite->getTexture() && frame->getRect() == sprite->getTextureRect())
            return kind;
    }
    return -1;
}

TEST_F(WorldMapTest, AMatchStartsWithThePlayerTenRobotsAndAThousandFood) {
    SingleMap* world = makeWorld();
    const auto& snakes = world->getSingleSnake();
    ASSERT_EQ(snakes.size(), 11u);
    EXPECT_EQ(snakes[0]->getUserId(), kPlayerId);
    EXPECT_EQ(snakes[0]->getNickName(), "me");
    std::set<int> ids;
    for (size_t i = 1; i < snakes.size(); ++i) {
        EXPECT_EQ(snakes[i]->getUserId(), -1000 - static_cast<int>(i - 1));
        EXPECT_LT(snakes[i]->getSkinId(), 21);
        ids.insert(snakes[i]->getUserId());
    }
    EXPECT_EQ(ids.size(), 10u);
    for (const engine::RefPtr<SingleSnake>& snake : snakes) {
        SCOPED_TRACE(snake->getUserId());
        EXPECT_EQ(snake->_getMess(), 60);
        EXPECT_EQ(snake->getBody().size(), 5u);
        EXPECT_TRUE(snake->getUnBeat());
        EXPECT_EQ(snake->getUnbeatTime(), 3000);
        EXPECT_EQ(world->getChildByTag(snake->getUserId()), snake.get());
        engine::Vec2 head = snake->getBody()[0]->getPosition();
        EXPECT_GE(head.x, 500.f);
        EXPECT_LT(head.x, 2700.f);
        EXPECT_GE(head.y, 500.f);
        EXPECT_LT(head.y, 2700.f);
    }
    EXPECT_EQ(world->getNextRobotId(), -1010);
    ASSERT_EQ(foodCount(world), 1000);
    EXPECT_EQ(foodMass(world), 1000);
    for (engine::Node* item : world->getSingleFood()->getChildren()) {
        EXPECT_GE(item->getPositionX(), 100.f);
        EXPECT_LT(item->getPositionX(), 3100.f);
    }
    // The camera centres the player's spawn point.
    engine::Vec2 head = snakes[0]->getBody()[0]->getPosition();
    EXPECT_EQ(world->getMapPos(), engine::Vec2(640 - head.x, 360 - head.y));
    EXPECT_EQ(world->getPosition(), world->getMapPos());
    EXPECT_TRUE(harness->logContains("pGearSize =0"));
}

TEST_F(WorldMapTest, TheFieldIsOneRepeatedPictureAndEverySnakeStartsTowardsItsHeading) {
    SingleMap* world = makeWorld();
    engine::Sprite* background = nullptr;
    for (engine::Node* child : world->getChildren())
        if (child->getLocalZOrder() == 5) background = dynamic_cast<engine::Sprite*>(child);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTextureRect(), engine::Rect(0, 0, 3200, 3200));
    EXPECT_EQ(background->getPosition(), engine::Vec2(1600, 1600));
    ASSERT_NE(background->getTexture(), nullptr);
    const engine::Texture2D::TexParams& wrap = background->getTexture()->getTexParameters();
    EXPECT_TRUE(wrap.linear);
    EXPECT_TRUE(wrap.repeatS);
    EXPECT_TRUE(wrap.repeatT);

    // Every snake's first point lies 23 ahead of its spawn point along its heading (the player's is the
    // joystick's, which points along +x with no controls).
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake()) {
        SCOPED_TRACE(snake->getUserId());
        engine::Vec2 spawn = snake->getBody()[0]->getPosition();
        for (engine::Sprite* sprite : snake->getBody()) EXPECT_EQ(sprite->getPosition(), spawn);
        float a = snake->getUserId() == kPlayerId ? 0.f : snake->getRadian();
        engine::Vec2 ahead = snake->getNextPos() - spawn;
        EXPECT_NEAR(ahead.x, 23.f * std::cos(a), 1e-3f);
        EXPECT_NEAR(ahead.y, 23.f * std::sin(a), 1e-3f);
    }
}

TEST_F(WorldMapTest, ThePlayersTrailEffectGoesIntoTheWorldFrom500On) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile(files->getStringFromFile("effect/002_wudi.plist"),
                                         assetDir + "/effect/trail.plist"));
    for (int effect : {499, 500}) {
        SCOPED_TRACE(effect);
        SnakeManager::getInstance()->setEffect(effect);
        SingleMap* world = makeWorld();
        SingleSnake* player = world->getPlayerSnake();
        ASSERT_NE(player, nullptr);
        if (effect < 500) {
            EXPECT_EQ(player->getEmitter(), nullptr);
        } else {
            ASSERT_NE(player->getEmitter(), nullptr);
            EXPECT_EQ(player->getEmitter()->getParent(), world);
        }
    }
}

TEST_F(WorldMapTest, PopulationIsToppedUpByOneRobotPerFrame) {
    SingleMap* world = makeWorld();
    world->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_EQ(world->getSingleSnake().size(), 11u);  // eleven alive: nobody new
    auto indexOf = [&](int id) {
        const auto& snakes = world->getSingleSnake();
        for (size_t i = 0; i < snakes.size(); ++i)
            if (snakes[i]->getUserId() == id) return static_cast<int>(i);
        return -1;
    };
    world->snakeDie(indexOf(-1003));
    world->snakeDie(indexOf(-1004));
    ASSERT_EQ(world->getSingleSnake().size(), 9u);
    world->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_EQ(world->getSingleSnake().size(), 10u);
    world->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_EQ(world->getSingleSnake().size(), 11u);
    world->update(testsupport::EngineHarness::kFrameDt);
    EXPECT_EQ(world->getSingleSnake().size(), 11u);
    EXPECT_TRUE(hasSnake(world, -1010));
    EXPECT_TRUE(hasSnake(world, -1011));
    EXPECT_FALSE(hasSnake(world, -1012));
}

TEST_F(WorldMapTest, RobotNamesCycleThroughTheFiftyNames) {
    SingleMap* world = makeWorld();
    for (int i = 0; i < 45; ++i) world->newSnake();
    std::vector<int> numbers;
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake())
        if (snake->getUserId() < 0) numbers.push_back(std::stoi(snake->getNickName().substr(1)));
    ASSERT_EQ(numbers.size(), 55u);
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] % 50 + 1) << i;
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 50u);
}

struct WallCase {
    engine::Vec2 head;
    bool invincible;
    bool shield;
    bool dies;
};

TEST_F(WorldMapTest, WallsKillWithinSeventeenUnitsEvenTheProtected) {
    const WallCase cases[] = {
        {{17.f, 1600}, false, false, true},    {{17.5f, 1600}, false, false, false},
        {{1600, 3183.f}, false, false, true},  {{1600, 3182.5f}, false, false, false},
        {{3183.f, 1600}, false, false, true},  {{1600, 17.f}, false, false, true},
        {{17.f, 1600}, true, false, true},     {{17.f, 1600}, false, true, true},
    };
    SingleMap* world = makeWorld();
    clearSnakes(world);
    int id = -1000;
    for (const WallCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.head.x << "," << c.head.y);
        float heading = c.head.x < 100 ? kPi : c.head.x > 3100 ? 0.f : c.head.y > 3100 ? kPi / 2 : -kPi / 2;
        SingleSnake* snake = addSnake(world, id, c.head, heading, 60, c.invincible ? 3000 : 0);
        if (c.shield) snake->setShield(true);
        EXPECT_EQ(snake->getUnBeat(), c.invincible);
        EXPECT_EQ(world->snakeCrash(id) != 0, c.dies);
        EXPECT_EQ(hasSnake(world, id), !c.dies);
        clearSnakes(world);
        --id;
    }
}

struct ContactCase {
    const char* name;
    int massA, massB;
    bool shieldB;
    bool aHitsBody;      // A's head on B's first segment instead of B's head
    bool aDies, bDies;
};

TEST_F(WorldMapTest, ContactsDecideByBodyShieldAndMass) {
    const ContactCase cases[] = {
        {"equal heads: the one that ran in survives", 60, 60, false, false, false, true},
        {"lighter head dies", 60, 120, false, false, true, false},
        {"heavier head wins", 120, 60, false, false, false, true},
        {"shielded head kills even a heavier one", 300, 60, true, false, true, false},
        {"head on a body dies", 300, 60, false, true, true, false},
    };
    SingleMap* world = makeWorld();
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearSnakes(world);
        // B lies along +x with its head at (1600, 1600); A comes from above.
        SingleSnake* b = addSnake(world, -2000, {1600, 1600}, 0.f, c.massB);
        if (c.shieldB) b->setShield(true);
        engine::Vec2 aHead = c.aHitsBody ? b->getBody()[2]->getPosition() + engine::Vec2(0, 20)
                                         : engine::Vec2(1600, 1630);
        addSnake(world, -1000, aHead, -kPi / 2, c.massA);
        int result = world->snakeCrash(-1000);
        EXPECT_EQ(result != 0, c.aDies);
        EXPECT_EQ(hasSnake(world, -1000), !c.aDies);
        EXPECT_EQ(hasSnake(world, -2000), !c.bDies);
    }
}

// The crash test passes over segments that are too far along either axis; on crowded random worlds it must
// still find the same first touching segment as the plain walk over every segment: the same snake dies and
// the same result comes back.
TEST_F(WorldMapTest, TheCrashTestMatchesThePlainWalkOverEverySegmentOnRandomWorlds) {
    std::mt19937 random(1230);
    std::uniform_real_distribution<float> offset(-150.f, 150.f);
    SingleMap* world = makeWorld();
    int deaths = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        clearSnakes(world);
        const engine::Vec2 head(1600, 1600);
        SingleSnake* self = addSnake(world, -1000, head, 0.f, 60 + 12 * static_cast<int>(random() % 20));
        if (random() % 5 == 0) self->setShield(true);
        int others = 2 + trial % 5;
        for (int n = 0; n < others; ++n) {
            SingleSnake* other = addSnake(world, -2000 - n, head, 0.f, 60 + 12 * static_cast<int>(random() % 20),
                                          random() % 6 == 0 ? 3000 : 0);
            if (random() % 6 == 0) other->setShield(true);
            // Some segments exactly 34 away along an axis: touching, and the edge of the skipped range.
            for (engine::Sprite* segment : other->getBody()) {
                engine::Vec2 at = head + engine::Vec2(offset(random), offset(random));
                if (random() % 7 == 0) at = head + engine::Vec2(0.f, random() % 2 ? 34.f : -34.f);
                segment->setPosition(at);
            }
        }
        // The plain walk: the first other snake in list order, and its first sprite, within 34.
        int expectedResult = 0, expectedDead = 0;
        if (!self->getShield()) {
            for (const engine::RefPtr<SingleSnake>& other : world->getSingleSnake()) {
                if (other.get() == self || other->getUnBeat()) continue;
                const auto& body = other->getBody();
                size_t k = 0;
                while (k < body.size() && head.distance(body[k]->getPosition()) > 34.f) ++k;
                if (k == body.size()) continue;
                bool selfDies = k > 0 || other->getShield() || self->_getMess() < other->_getMess();
                expectedResult = selfDies ? 1 : 0;
                expectedDead = selfDies ? -1000 : other->getUserId();
                break;
            }
        }
        EXPECT_EQ(world->snakeCrash(-1000), expectedResult);
        for (int id = -1000; id > -2000 - others; id = id == -1000 ? -2000 : id - 1)
            EXPECT_EQ(hasSnake(world, id), id != expectedDead) << id;
        if (expectedDead != 0) ++deaths;
    }
    EXPECT_GT(deaths, 100);
}

// A world with gears: the match itself places none, so the test puts them where it wants them.
class GearedMap : public SingleMap {
public:
    void setGearCount(int count) { _gearNum = count; }
};

struct GearCase {
    float gearScale;  // of a gear picture 100 wide
    float distance;
    bool invincible, shield;
    bool dies;
};

TEST_F(WorldMapTest, AGearKillsAHeadWithinHalfItsWidthUnlessTheSnakeIsProtected) {
    const GearCase cases[] = {
        {1.f, 50.f, false, false, true},  {1.f, 50.5f, false, false, false},
        {0.5f, 25.f, false, false, true}, {0.5f, 25.5f, false, false, false},
        {1.f, 0.f, true, false, false},   {1.f, 0.f, false, true, false},
    };
    auto* world = new GearedMap();
    worlds.push_back(world);  // released after the test
    ASSERT_TRUE(world->init());
    world->singleMapInit(3, nullptr, nullptr, 1);
    engine::Sprite* gear = engine::Sprite::create();
    gear->setContentSize(engine::Size(100, 100));
    gear->setPosition(engine::Vec2(1600, 1600));
    world->addChild(gear, 15, SingleMap::kGearTagBase);
    // A second picture with the next gear tag, beyond the count: not a gear.
    engine::Sprite* beyond = engine::Sprite::create();
    beyond->setContentSize(engine::Size(400, 400));
    beyond->setPosition(engine::Vec2(800, 800));
    world->addChild(beyond, 15, SingleMap::kGearTagBase + 1);
    world->setGearCount(1);

    int id = -1000;
    for (const GearCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.gearScale << " distance " << c.distance
                                        << (c.invincible ? " invincible" : "") << (c.shield ? " shield" : ""));
        clearSnakes(world);
        gear->setScale(c.gearScale);
        // Coming down onto the gear from above, the body trailing upwards.
        SingleSnake* snake =
            addSnake(world, id, engine::Vec2(1600, 1600 + c.distance), -kPi / 2, 60, c.invincible ? 3000 : 0);
        if (c.shield) snake->setShield(true);
        EXPECT_EQ(world->snakeCrash(id) != 0, c.dies);
        EXPECT_EQ(hasSnake(world, id), !c.dies);
        --id;
    }
    clearSnakes(world);
    addSnake(world, id, engine::Vec2(800, 800), 0.f);
    EXPECT_EQ(world->snakeCrash(id), 0);
}

struct ReachCase {
    int massA, massB;
    bool onBody;      // A's head beside B's fourth sprite instead of B's head
    float distance;
    bool touches;
};

TEST_F(WorldMapTest, ContactReachIsThirtyFourWhateverTheMasses) {
    // Heavy snakes have radius 20: their sprites overlap at 40, yet only 34 counts as a touch.
    const ReachCase cases[] = {
        {60, 60, false, 34.f, true},     {60, 60, false, 34.5f, false},
        {1200, 1200, false, 34.f, true}, {1200, 1200, false, 34.5f, false},
        {60, 1200, true, 34.f, true},    {60, 1200, true, 34.5f, false},
    };
    SingleMap* world = makeWorld();
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.massA << "/" << c.massB << (c.onBody ? " body " : " head ")
                                        << c.distance);
        clearSnakes(world);
        // B lies along +x; A comes from straight above, its body trailing upwards, away from B.
        SingleSnake* b = addSnake(world, -2000, {1600, 1600}, 0.f, c.massB);
        engine::Vec2 target = b->getBody()[c.onBody ? 3 : 0]->getPosition();
        addSnake(world, -1000, target + engine::Vec2(0, c.distance), -kPi / 2, c.massA);
        int result = world->snakeCrash(-1000);
        // A head on a body kills the one that ran in; equal heads kill the one that was run into.
        bool aDies = c.touches && c.onBody;
        bool bDies = c.touches && !c.onBody;
        EXPECT_EQ(result != 0, aDies);
        EXPECT_EQ(hasSnake(world, -1000), !aDies);
        EXPECT_EQ(hasSnake(world, -2000), !bDies);
    }
}

TEST_F(WorldMapTest, ProtectedSnakesNeitherCrashNorCanBeRunInto) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    // B is still invincible from creation: A's head on B's head touches nothing, and B does not crash.
    addSnake(world, -2000, {1600, 1600}, 0.f, 60, 3000);
    addSnake(world, -1000, {1600, 1630}, -kPi / 2, 30);
    EXPECT_EQ(world->snakeCrash(-1000), 0);
    EXPECT_EQ(world->snakeCrash(-2000), 0);
    EXPECT_TRUE(hasSnake(world, -1000));
    EXPECT_TRUE(hasSnake(world, -2000));
    // A shielded head crosses a body unharmed.
    clearSnakes(world);
    SingleSnake* body = addSnake(world, -2000, {1600, 1600}, 0.f, 120);
    SingleSnake* shielded = addSnake(world, -1000, body->getBody()[4]->getPosition() + engine::Vec2(0, 5), -kPi / 2);
    shielded->setShield(true);
    EXPECT_EQ(world->snakeCrash(-1000), 0);
    EXPECT_TRUE(hasSnake(world, -1000));
    EXPECT_TRUE(hasSnake(world, -2000));
}

TEST_F(WorldMapTest, KillsAreCreditedOnlyToThePlayer) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    // A robot runs its head into the player's body.
    SingleSnake* player = addSnake(world, kPlayerId, {1600, 1600}, 0.f);
    addSnake(world, -1000, player->getBody()[2]->getPosition() + engine::Vec2(0, 25), -kPi / 2);
    EXPECT_EQ(world->snakeCrash(-1000), 1);
    EXPECT_EQ(world->getKillNum(), 1);
    // The player wins a head-on contact against an equal robot it ran into.
    addSnake(world, -1001, {1630, 1600}, kPi);
    EXPECT_EQ(world->snakeCrash(kPlayerId), 0);
    EXPECT_EQ(world->getKillNum(), 2);
    // Robots killing robots count for nobody.
    addSnake(world, -1002, {1000, 1000}, 0.f);
    addSnake(world, -1003, {1030, 1000}, kPi);
    world->snakeCrash(-1002);
    EXPECT_EQ(world->getKillNum(), 2);
}

TEST_F(WorldMapTest, ADeadSnakeLeavesTwoItemsOfValueThreePerSprite) {
    struct RemainsCase {
        int mass;
        int skin;
    };
    const RemainsCase cases[] = {{60, 0}, {61, 5}, {300, 20}};
    SingleMap* world = makeWorld();
    for (const RemainsCase& c : cases) {
        SCOPED_TRACE(c.mass);
        clearSnakes(world);
        clearFood(world);
        SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f, c.mass, 0, c.skin);
        std::vector<engine::Vec2> parts;
        for (engine::Sprite* sprite : snake->getBody()) parts.push_back(sprite->getPosition());
        world->snakeDie(0);
        EXPECT_TRUE(world->getSingleSnake().empty());
        int items = 2 * (c.mass / 12);
        ASSERT_EQ(foodCount(world), items);
        EXPECT_EQ(foodMass(world), 6 * (c.mass / 12));
        // Per sprite, one item of each of the skin's two kinds (this catalogue: skin s drops s and s + 1).
        const int kinds[2] = {c.skin % 12, (c.skin + 1) % 12};
        const auto& food = world->getSingleFood()->getChildren();
        for (size_t i = 0; i < food.size(); ++i) {
            SCOPED_TRACE(i);
            engine::Vec2 offset = food[i]->getPosition() - parts[i / 2];
            EXPECT_LE(std::fabs(offset.x), 10.f);
            EXPECT_LE(std::fabs(offset.y), 10.f);
            EXPECT_FLOAT_EQ(food[i]->getScale(), 1.5f);
            EXPECT_EQ(kindOf(food[i]), kinds[i % 2]);
        }
    }
}

TEST_F(WorldMapTest, BoostFoodIsOneItemOfTheSkinsFirstKindWorthTwo) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    clearFood(world);
    for (int skin : {0, 7, 11}) {
        SCOPED_TRACE(skin);
        world->foodSpeedUp({900.f, 1300.f}, skin);
        engine::Node* item = world->getSingleFood()->getChildren().back();
        EXPECT_EQ(item->getPosition(), engine::Vec2(900.f, 1300.f));
        EXPECT_EQ(foodLayer::foodValue(item), 2);
        EXPECT_FLOAT_EQ(item->getScale(), 1.25f);
        EXPECT_EQ(kindOf(item), skin % 12);
    }
    EXPECT_EQ(foodCount(world), 3);
}

struct GridCase {
    engine::Vec2 at;
    int items;
    int value;
    int row, column;
    int expected;
};

TEST_F(WorldMapTest, FoodGridSumsCellsAndFoldsCrowdedOnes) {
    const GridCase cases[] = {
        {{350.7f, 250.2f}, 1, 1, 2, 3, 1},        // row from y, column from x
        {{199.9f, 100.f}, 266, 3, 1, 1, 798},
        {{1000.f, 1000.f}, 400, 2, 10, 10, 800},  // exactly 800 stays
        {{2050.f, 3050.f}, 283, 3, 30, 20, 857},  // 849 + 8
        {{3150.f, 50.f}, 400, 3, 0, 31, 208},     // 1200 -> 200 + 8
        {{3250.f, 3250.f}, 3, 1, 32, 32, 3},      // remains past the edge still have a cell
    };
    SingleMap* world = makeWorld();
    clearSnakes(world);
    clearFood(world);
    for (const GridCase& c : cases)
        for (int i = 0; i < c.items; ++i) world->getSingleFood()->newFood(0, c.at, c.value);
    world->getSingleFood()->newFood(0, {-5.f, 40.f}, 3);  // just outside the field: the first cell
    world->setFoodDistribution();
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(world->getFoodDistribution(c.row, c.column), c.expected);
    }
    EXPECT_EQ(world->getFoodDistribution(0, 0), 3);
    EXPECT_EQ(world->getFoodDistribution(5, 5), 0);
}

TEST_F(WorldMapTest, TheGridFoldsASumOf850To858) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    clearFood(world);
    for (int i = 0; i < 283; ++i) world->getSingleFood()->newFood(0, {450.f, 450.f}, 3);
    world->getSingleFood()->newFood(0, {450.f, 450.f}, 1);
    world->setFoodDistribution();
    EXPECT_EQ(world->getFoodDistribution(4, 4), 858);
}

// The robots are the grid's only readers: their tick rebuilds it, a frame of the world does not.
TEST_F(WorldMapTest, TheGridIsRebuiltForTheRobotsTick) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    clearFood(world);
    world->getSingleFood()->newFood(0, {550.f, 550.f}, 3);
    world->robotUpdate(0.15f);
    EXPECT_EQ(world->getFoodDistribution(5, 5), 3);
    world->getSingleFood()->newFood(0, {550.f, 550.f}, 2);
    world->update(1.f / 64);
    EXPECT_EQ(world->getFoodDistribution(5, 5), 3) << "a frame leaves the grid as the last tick left it";
    world->robotUpdate(0.15f);
    EXPECT_EQ(world->getFoodDistribution(5, 5), 5);
}

TEST_F(WorldMapTest, LeaderboardSortsByMassOncePerSecond) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    addSnake(world, -1000, {800, 800}, 0.f, 60);
    addSnake(world, -1001, {800, 1200}, 0.f, 300);
    addSnake(world, -1002, {800, 1600}, 0.f, 120);
    world->update(0.01f);  // the timer starts full: the first frame sorts
    auto order = [&] {
        std::vector<int> masses;
        for (const engine::RefPtr<SingleSnake>& s : world->getSingleSnake()) masses.push_back(s->_getMess());
        return masses;
    };
    // The population rule added robots at the end; the three are sorted among them by mass.
    std::vector<int> masses = order();
    EXPECT_EQ(masses[0], 300);
    EXPECT_EQ(masses[1], 120);
    world->getSingleSnake()[0]->_addMess(-290);
    world->update(0.5f);
    EXPECT_EQ(order()[0], 10);  // not yet a second
    world->update(0.5f);
    EXPECT_EQ(order()[0], 120);
}

TEST_F(WorldMapTest, TimeOutTurnsOnlyThePlayerIntoFood) {
    SingleMap* world = makeWorld();
    SingleSnake* player = world->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    player->_addMess(40);
    int before = foodCount(world);
    world->snakeTimeOut();
    EXPECT_EQ(world->getPlayerSnake(), nullptr);
    EXPECT_EQ(world->getFinalMass(), 100);
    EXPECT_TRUE(world->isPlayerOut());
    EXPECT_EQ(world->getSingleSnake().size(), 10u);
    EXPECT_EQ(foodCount(world), before + 2 * 5);  // the sprites it had: growth waits for a step
    world->snakeTimeOut();
    EXPECT_EQ(world->getSingleSnake().size(), 10u);
}

}  // namespace

TEST_F(WorldMapTest, TearingDownAWorldTakesEveryWorldTrailWithItsSnakeExactlyOnce) {
    // Trails that live in the world layer, one per snake, from a particle file that exists.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string particles = files->getStringFromFile("effect/002_wudi.plist");
    ASSERT_FALSE(particles.empty());
    ASSERT_TRUE(files->writeStringToFile(particles, assetDir + "/effect/trail.plist"));

    SingleMap* world = SingleMap::create();
    world->retain();
    world->singleMapInit(3, nullptr, nullptr, 1);
    std::vector<engine::Node*> trails;
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake()) {
        snake->setEffect(500, world);
        ASSERT_NE(snake->getEmitter(), nullptr);
        EXPECT_EQ(snake->getEmitter()->getParent(), world);
        trails.push_back(snake->getEmitter());
    }
    ASSERT_EQ(trails.size(), 11u);
    // Everything but the snakes is held here, so that what the world's end does to each can be checked;
    // the snakes themselves must go with the world, as they do when a match's scene is replaced.
    std::vector<engine::Node*> held;
    for (engine::Node* child : world->getChildren())
        if (!dynamic_cast<SingleSnake*>(child)) held.push_back(child);
    for (engine::Node* node : held) node->retain();
    engine::AutoreleasePool::getInstance().clear();

    ASSERT_EQ(world->getReferenceCount(), 1u);
    world->release();

    for (engine::Node* node : held) {
        EXPECT_EQ(node->getParent(), nullptr);
        // A trail kept by the engine's pool of particle systems has that reference too.
        auto* trail = dynamic_cast<engine::ParticleSystem*>(node);
        const unsigned kept = trail && trail->isKeptForReuse() ? 1u : 0u;
        EXPECT_EQ(node->getReferenceCount(), 1u + kept) << "released more or less than once";
        node->release();
    }
}

TEST_F(WorldMapTest, MatchCountersCountOnlyWhatReallyHappened) {
    SingleMap* world = makeWorld();
    clearSnakes(world);
    clearFood(world);
    const MatchStats& stats = world->getMatchStats();

    // Deaths: a robot on the wall counts, the player's own death does not.
    addSnake(world, -1000, {10.f, 1600}, kPi);
    world->snakeCrash(-1000);
    addSnake(world, kPlayerId, {1600, 10.f}, -kPi / 2);
    world->snakeCrash(kPlayerId);
    EXPECT_EQ(stats.getRobotDeaths(), 1);

    // Power-ups: asking without stock spends and fires nothing; each held one used counts once.
    SingleSnake* robot = addSnake(world, -1001, {1600, 1600}, 0.f);
    struct UseCase {
        int type;
        int stockCode;  // food code collected first, 0 for none
        int fired, used;
    };
    const UseCase uses[] = {
        {1, 0, 0, 0},     {2, 0, 0, 0},    {4, 0, 0, 0},     // empty stock
        {1, 2000, 1, 1},  {1, 0, 1, 1},                      // one rocket, then none left
        {2, 1000, 1, 2},  {4, 3000, 1, 3},                   // magnet and shield count as used, not fired
    };
    for (const UseCase& u : uses) {
        SCOPED_TRACE(testing::Message() << "type " << u.type << " stock " << u.stockCode);
        if (u.stockCode) robot->addProper(u.stockCode);
        world->useProper(-1001, u.type);
        EXPECT_EQ(stats.getBulletsFired(), u.fired);
        EXPECT_EQ(stats.getPropersUsed(), u.used);
        EXPECT_EQ(static_cast<int>(world->getBulletId().size()), u.fired);
    }

    // Eating: a robot's mass counts as robot food, a power-up as eaten and not as food.
    SingleFood* food = world->getSingleFood();
    food->newFood(3, robot->getBody()[0]->getPosition(), 3);
    food->newFood(2000, robot->getBody()[0]->getPosition() + engine::Vec2(5, 0), 2000);
    food->update(0.f);
    EXPECT_EQ(stats.getRobotFood(), 3);
    EXPECT_EQ(stats.getPropersEaten(), 1);
    EXPECT_EQ(robot->getBulletNum(), 1);
}

TEST_F(WorldMapTest, AfterThePlayersDeathTheWorldKeepsItsPopulationForOneSecondThenStops) {
    SingleMap* world = makeWorld();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(world);
    harness->runScene(scene);
    auto indexOf = [&](int id) {
        const auto& snakes = world->getSingleSnake();
        for (size_t i = 0; i < snakes.size(); ++i)
            if (snakes[i]->getUserId() == id) return static_cast<int>(i);
        return -1;
    };
    world->snakeDie(indexOf(kPlayerId));
    world->snakeDie(indexOf(-1000));
    ASSERT_EQ(world->getSingleSnake().size(), 9u);
    EXPECT_TRUE(world->isPlayerOut());
    EXPECT_EQ(world->getPlayerSnake(), nullptr);

    // Until the game-over wait ends the world still tops its population up, one robot a frame.
    harness->step(1);
    EXPECT_EQ(world->getSingleSnake().size(), 10u);
    harness->step(1);
    EXPECT_EQ(world->getSingleSnake().size(), 11u);
    world->snakeDie(indexOf(-1001));
    harness->step(1);
    EXPECT_EQ(world->getSingleSnake().size(), 11u);

    // A second after the death the world's update stops: the dead are no longer replaced.
    harness->advance(1.0f);
    world->snakeDie(indexOf(-1002));
    harness->step(3);
    EXPECT_EQ(world->getSingleSnake().size(), 10u);
}

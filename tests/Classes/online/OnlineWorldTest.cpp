// The online world driven by crafted broadcasts: the room snapshot, entering, the drawn motion between
// corrections (interpolation, running on when a position is late, standing still on stale data), culling,
// growth and shrinking, food, bullets, power-up states, deaths and the game-over panel.
#include <gtest/gtest.h>

#include <cmath>

#include "OnlineFixture.h"
#include "PlayScene.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/PlayoutDelay.h"
#include "game/GameOverLayer.h"
#include "game/MapCreate.h"
#include "game/PlayRank.h"
#include "game/foodLayer.h"
#include "net/SnakeManager.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Vec2;

constexpr float kFrameShare = 16.666666f / 92.f;  // one 60 fps frame of a 92 ms interval
constexpr float kRunOn = 23.f * 16.666666f / 92.f;  // extrapolated head motion per frame

class OnlineWorldTest : public OnlineFixture {
protected:
    GameOverLayer* panel() const {
        for (engine::Node* child : play->getChildren())
            if (auto* p = dynamic_cast<GameOverLayer*>(child)) return p;
        return nullptr;
    }
    int foodItems() const {
        int n = 0;
        for (engine::Node* child : map()->getFoodLayer()->getChildren())
            if (child->getTag() != engine::Node::kInvalidTag) ++n;
        return n;
    }
    void addFood(int id, const Vec2& at, float value, int type = 1, int shedder = 0) {
        Snake::BroadFood f;
        Snake::Food* item = f.add_food();
        item->set_foodid(id);
        item->mutable_point()->set_x(at.x);
        item->mutable_point()->set_y(at.y);
        item->set_mess(value);
        item->set_type(type);
        if (shedder) item->set_userid(shedder);
        deliver(8, f);
    }
    void eat(int userId, std::vector<int> ids) {
        Snake::BroadSnakeEat e;
        e.set_userid(userId);
        for (int id : ids) e.add_foodid(id);
        deliver(7, e);
    }
    void die(int userId, int murderer) {
        Snake::BroadSnakeDie d;
        d.add_userid(userId);
        d.add_murderid(murderer);
        deliver(11, d);
    }
};

TEST_F(OnlineWorldTest, SnapshotBuildsSnakesFoodGearsBulletsAndTheCountdown) {
    Snake::RoomInit r = room(1, {{3, Vec2(1000, 1000)}, {4, Vec2(2000, 1500)}});
    for (int i = 0; i < 3; ++i) {
        Snake::Food* f = r.add_food();
        f->set_foodid(100 + i);
        f->mutable_point()->set_x(500.f + i);
        f->mutable_point()->set_y(600.f);
        f->set_mess(static_cast<float>(i + 1));
        f->set_type(i);
    }
    Snake::Property* gear = r.add_property();
    gear->set_prop_type(Snake::Prop_Gear);
    gear->set_prop_id(101);  // the same number as a food id: the food must stay reachable
    gear->mutable_point()->set_x(800);
    gear->mutable_point()->set_y(800);
    gear->set_data(0.5f);
    Snake::Property* notGear = r.add_property();
    *notGear = *gear;
    notGear->set_prop_type(Snake::Prop_Magnet);
    Snake::Bullet* bullet = r.add_bullet();
    bullet->set_userid(3);
    bullet->mutable_now_position()->set_x(1000);
    bullet->mutable_now_position()->set_y(1000);
    bullet->mutable_end_position()->set_x(2000);
    bullet->mutable_end_position()->set_y(1000);
    bullet->set_speed(750);
    bullet->set_bulletid(55);
    startMatch(r);

    ASSERT_EQ(map()->getSnakeSp().size(), 2u);
    GMSnake* s3 = snake(3);
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(s3->getTag(), 3);
    EXPECT_EQ(s3->getLocalZOrder(), MapCreate::kSnakeZ);
    EXPECT_EQ(s3->getNickName(), "p3");
    EXPECT_EQ(s3->getBody().size(), 5u);
    // The path starts at the next point, then every sprite heads for where the one ahead stands.
    const auto& path = s3->getPathPoints();
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(path[0], Vec2(1023, 1000));
    for (size_t i = 1; i < path.size(); ++i) EXPECT_EQ(path[i], s3->getBody()[i - 1]->getPosition()) << i;
    EXPECT_EQ(s3->getDrawnPos().size(), 5u);
    EXPECT_EQ(s3->getInterval(), kStepMs);

    EXPECT_EQ(foodItems(), 3);
    int gears = 0;
    for (engine::Node* child : map()->getFoodLayer()->getChildren())
        if (child->getName() == "gear101") ++gears;
    EXPECT_EQ(gears, 1);
    EXPECT_NE(map()->getFoodLayer()->getChildByTag(101), nullptr);
    EXPECT_EQ(foodLayer::foodValue(map()->getFoodLayer()->getChildByTag(102)), 3);
    ASSERT_EQ(map()->getBulletId().size(), 1u);
    engine::Node* rocket = map()->getChildByTag(55);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->getLocalZOrder(), MapCreate::kOnlineBulletZ);

    EXPECT_EQ(map()->getRoomType(), 1);
    EXPECT_TRUE(play->getOnlineRank()->getDigitSprite(0)->isVisible());
    EXPECT_FALSE(map()->isInGame());
    EXPECT_TRUE(harness->logContains("time,"));
    // The rocket's flight ends on its own: 1000 units at 750 per second.
    harness->advance(1.5f);
    EXPECT_TRUE(map()->getBulletId().empty());
    EXPECT_EQ(map()->getChildByTag(55), nullptr);
}

TEST_F(OnlineWorldTest, FoodArrivingBeforeThePlayerIsShownAtOnce) {
    startMatch(room(0));
    addFood(7, Vec2(300, 300), 2);
    EXPECT_EQ(foodItems(), 1);
    EXPECT_FLOAT_EQ(map()->getFoodLayer()->getChildByTag(7)->getScale(), foodLayer::foodSize(2));
}

TEST_F(OnlineWorldTest, ThePlayersOwnSnakeStartsTheMatchAndTheCamera) {
    startMatch(room(0, {{3, Vec2(1000, 1000)}}));
    const float heading = 1.0f;
    enter(kPlayerId, Vec2(1600, 1500), heading, 60, 3000);
    GMSnake* own = snake(kPlayerId);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(map()->isInGame());
    EXPECT_EQ(own->getLocalZOrder(), MapCreate::kOwnSnakeZ);
    EXPECT_NEAR(map()->getLastRadian(), heading, 1e-5);
    EXPECT_NEAR(play->getControlBt()->getradian(), heading, 1e-5);
    EXPECT_EQ(map()->getMapPos(), Vec2(640 - 1600, 360 - 1500));
    EXPECT_TRUE(harness->logContains("unbeattime 3000"));
    // Another snake entering leaves the camera and the steering alone.
    enter(4, Vec2(100, 100), 0.f);
    EXPECT_EQ(map()->getSnakeSp().size(), 3u);
    EXPECT_EQ(snake(4)->getLocalZOrder(), MapCreate::kSnakeZ);
    EXPECT_NEAR(map()->getLastRadian(), heading, 1e-5);
    // The same user entering again replaces its snake rather than adding a second one.
    enter(4, Vec2(200, 100), 0.f);
    EXPECT_EQ(map()->getSnakeSp().size(), 3u);
    EXPECT_EQ(head(4), Vec2(200, 100));
}

TEST_F(OnlineWorldTest, HeadInterpolatesToItsPathRunsOnWhenLateAndWaitsOnStaleData) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    const int64_t t0 = now();
    move(kPlayerId, Vec2(1646, 1600), t0 + kStepMs);
    GMSnake* own = snake(kPlayerId);
    EXPECT_EQ(own->getPathPoints()[0], Vec2(1646, 1600));
    EXPECT_EQ(own->getPathPoints()[1], Vec2(1623, 1600));
    EXPECT_EQ(own->getInterval(), kStepMs);

    // Five frames of 15.6 ms fit into the 92 ms: each moves a 60 fps frame's share of the way.
    for (int f = 1; f <= 5; ++f) {
        harness->step();
        EXPECT_NEAR(head(kPlayerId).x, 1600 + 46 * kFrameShare * f, 1e-3) << f;
    }
    // Past the next time the head runs on along the joystick (heading 0 here).
    const float at5 = head(kPlayerId).x;
    harness->step();
    EXPECT_NEAR(head(kPlayerId).x, at5 + kRunOn, 1e-3);
    EXPECT_FALSE(own->isStale());
    // The camera follows the drawn head.
    EXPECT_NEAR(map()->getMapPos().x, 640 - head(kPlayerId).x, 1e-3);

    // More than 100 ms past the next time nothing moves until the next correction comes.
    while (now() <= t0 + kStepMs + GMSnake::kStaleAfterMs) harness->step();
    const Vec2 standing = head(kPlayerId);
    harness->step(3);
    EXPECT_EQ(head(kPlayerId), standing);
    EXPECT_TRUE(own->isStale());
    EXPECT_GT(map()->getSyncStats().staleFrames(), 0);

    // The late correction (150 ms after the previous next time) sets it moving again, towards the new point.
    ASSERT_GE(now(), t0 + kStepMs + 150 - 20);
    move(kPlayerId, Vec2(1700, 1600), now() + kStepMs);
    harness->step();
    EXPECT_FALSE(own->isStale());
    EXPECT_NEAR(head(kPlayerId).x, standing.x + (1700 - standing.x) * kFrameShare, 1e-3);
    EXPECT_EQ(map()->getSyncStats().corrections(), 2);
}

// Moves that travel 100 ms +- 30 ms: each is older than its next time + 100 ms by the time it is drawn, yet
// the world draws behind the server's clock by the delay it measures, so the snake keeps moving, never
// stands still on "stale" data, and never steps back.
TEST_F(OnlineWorldTest, MovesThatTravelAHundredMillisecondsKeepTheSnakeMovingForward) {
    const int64_t ages[] = {100, 130, 70, 115, 85, 125, 75, 100, 92, 108, 70, 130, 96, 104, 81, 119};
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f, 60, 0, ages[0]);
    const int64_t t0 = now() - ages[0];
    int rawOld = 0;
    float lastX = head(kPlayerId).x;
    int64_t nextTime = 0;
    for (int k = 1; k <= 48; ++k) {
        // Stamped on the server at t0 + 92 k, its next point reached one step later, arriving `age` after.
        const int64_t stamp = t0 + kStepMs * k;
        const int64_t age = ages[k % (sizeof ages / sizeof ages[0])];
        while (now() < stamp + age) {
            harness->step();
            EXPECT_GE(head(kPlayerId).x, lastX) << "frame before move " << k;
            lastX = head(kPlayerId).x;
            if (nextTime && now() > nextTime + GMSnake::kStaleAfterMs) ++rawOld;
        }
        nextTime = stamp + kStepMs;
        move(kPlayerId, Vec2(1600 + 23.f * (k + 1), 1600), nextTime, now() - stamp);
    }
    EXPECT_GT(rawOld, 0) << "the data was older than next time + 100 ms on the plain clock at times";
    EXPECT_EQ(map()->getSyncStats().staleFrames(), 0);
    EXPECT_GE(map()->getPlayoutDelay().delayMs(), 100);
    EXPECT_LE(map()->getPlayoutDelay().delayMs(), PlayoutDelay::kMaxDelayMs);
    // It kept up: the head is within a few steps of the last point the server sent.
    EXPECT_GT(head(kPlayerId).x, 1600 + 23.f * 49 - 5 * 23.f);
}

TEST_F(OnlineWorldTest, ANegativeIntervalMakesEverySnakeRunOnInThePlayersJoystickDirection) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    enter(3, Vec2(1700, 1650), 0.f);
    play->getControlBt()->setdir(0, 1);  // straight up
    // Both next times lie in the past already.
    move(3, Vec2(1723, 1650), now() - 50);
    move(kPlayerId, Vec2(1623, 1600), now() - 50);
    EXPECT_LT(snake(3)->getInterval(), 0);
    GMSnake* other = snake(3);
    const Vec2 h3 = head(3);
    const Vec2 b1 = other->getBody()[1]->getPosition();
    const Vec2 pathStep = other->getPathPoints()[0] - other->getPathPoints()[1];
    harness->step();
    // Towards the joystick, one turn step (0.25 rad) off the way the head faced.
    const float turned = GMSnake::kRunOnTurn;
    EXPECT_NEAR(head(3).x, h3.x + kRunOn * std::cos(turned), 1e-3);
    EXPECT_NEAR(head(3).y, h3.y + kRunOn * std::sin(turned), 1e-3);
    // Body sprites follow their own path segment, one step length per step time.
    EXPECT_NEAR(other->getBody()[1]->getPosition().x, b1.x + pathStep.x * kFrameShare, 1e-3);
    EXPECT_NEAR(head(kPlayerId).y, 1600 + kRunOn * std::sin(turned), 1e-3);
    // A joystick straight behind the head does not send it back over its body.
    play->getControlBt()->setdir(-1, 0);
    const Vec2 before = head(kPlayerId);
    const float facing = -snake(kPlayerId)->getBody()[0]->getRotation() * 3.1415927f / 180.f;
    harness->step();
    const Vec2 step = head(kPlayerId) - before;
    EXPECT_GT(step.x * std::cos(facing) + step.y * std::sin(facing), 0.f);
}

TEST_F(OnlineWorldTest, SegmentsOffScreenAreHiddenAndJumpBackWhenTheyReturn) {
    startMatch(room(0));
    map()->layerMove(Vec2(1600, 1600));  // the screen spans x 960..2240
    enter(3, Vec2(2200, 1600), 0.f);
    GMSnake* s = snake(3);
    // Next point 60 units past the right edge: hidden with its name; the segment behind still shows.
    move(3, Vec2(2240 + 60, 1600), now() + kStepMs);
    EXPECT_FALSE(s->getBody()[0]->isVisible());
    EXPECT_EQ(s->getBody()[0]->getTag(), GMSnake::kSpriteCulled);
    EXPECT_FALSE(s->getNameLabel()->isVisible());
    EXPECT_TRUE(s->getBody()[1]->isVisible());
    EXPECT_EQ(s->getBody()[1]->getTag(), GMSnake::kSpriteNormal);
    // A hidden segment is not moved.
    const Vec2 hiddenAt = head(3);
    harness->step();
    EXPECT_EQ(head(3), hiddenAt);

    // 40 units past the edge is near enough: shown again, straight at its target, label above it.
    move(3, Vec2(2240 + 40, 1600), now() + kStepMs);
    EXPECT_TRUE(s->getBody()[0]->isVisible());
    EXPECT_EQ(s->getBody()[0]->getTag(), GMSnake::kSpriteShownAgain);
    EXPECT_EQ(head(3), Vec2(2280, 1600));
    EXPECT_TRUE(s->getNameLabel()->isVisible());
    EXPECT_EQ(s->getNameLabel()->getPosition(), Vec2(2280, 1630));
    // The same limits hold vertically.
    move(3, Vec2(2200, 1600 + 360 + 60), now() + kStepMs);
    EXPECT_FALSE(s->getBody()[0]->isVisible());
    move(3, Vec2(2200, 1600 + 360 + 40), now() + kStepMs);
    EXPECT_TRUE(s->getBody()[0]->isVisible());
}

TEST_F(OnlineWorldTest, ASnakeFarAwayStartsHiddenAndAMoveWithItsBodyPutsItInPlaceAtOnce) {
    startMatch(room(0));
    map()->layerMove(Vec2(1600, 1600));
    enter(3, Vec2(300, 300), 0.f);
    GMSnake* s = snake(3);
    for (engine::Sprite* sprite : s->getBody()) EXPECT_FALSE(sprite->isVisible());
    EXPECT_FALSE(s->getNameLabel()->isVisible());

    // The server met it again near the player: the move names its whole body, which replaces the old path.
    Snake::BroadMove m;
    m.set_timeval(now());
    *m.add_snake() = snakeRecord(3, Vec2(1500, 1600), 0.f, 60, now() + kStepMs);
    deliver(10, m);
    const auto& path = s->getPathPoints();
    EXPECT_EQ(path[0], Vec2(1523, 1600));
    for (size_t i = 0; i < s->getBody().size(); ++i) {
        EXPECT_TRUE(s->getBody()[i]->isVisible()) << i;
        EXPECT_EQ(s->getBody()[i]->getPosition(), path[i]) << i;
        if (i > 0) {
            EXPECT_EQ(path[i], Vec2(1500 - 23.f * (i - 1), 1600)) << i;
        }
    }
}

TEST_F(OnlineWorldTest, MassFromEatenAndShedFoodGrowsAndShrinksTheBody) {
    startMatch(room(0, {{3, Vec2(1600, 1600)}}));
    enter(kPlayerId, Vec2(1500, 1400), 0.f);
    for (int i = 0; i < 4; ++i) addFood(200 + i, Vec2(1620, 1600), 3);
    addFood(300, Vec2(1500, 1400), 1000, 1000);  // a magnet
    addFood(301, Vec2(1500, 1400), 3000, 3000);  // a shield, taken by another snake
    EXPECT_EQ(foodItems(), 6);
    GMSnake* s = snake(3);

    eat(3, {200, 201, 202, 203, 999, 301});  // 999 is no food of ours
    EXPECT_EQ(s->_getMess(), 72);
    EXPECT_EQ(foodItems(), 1);  // eaten food is on its way, no longer on the field
    eat(kPlayerId, {300});
    EXPECT_EQ(snake(kPlayerId)->_getMess(), 60);
    EXPECT_EQ(play->getControlBt()->getPropertyBt(0).count, 1);
    EXPECT_EQ(play->getControlBt()->getPropertyBt(1).count, 0);
    harness->advance(0.2f);
    EXPECT_EQ(map()->getFoodLayer()->getChildrenCount(), 0u);

    // One segment more before the tail, hidden until a correction shows it; the queues keep one entry each.
    ASSERT_EQ(s->getBody().size(), 6u);
    EXPECT_FALSE(s->getBody()[4]->isVisible());
    EXPECT_EQ(s->getBody()[4]->getTag(), GMSnake::kSpriteCulled);
    EXPECT_EQ(s->getPathPoints().size(), 6u);
    EXPECT_EQ(s->getPathAngles().size(), 6u);
    EXPECT_LT(s->getBody()[5]->getLocalZOrder(), s->getBody()[4]->getLocalZOrder());
    move(3, Vec2(1650, 1600), now() + kStepMs);
    EXPECT_TRUE(s->getBody()[4]->isVisible());
    EXPECT_EQ(s->getDrawnPos().size(), 6u);

    // Boost food shed by the snake is taken off its mass when it appears.
    addFood(400, Vec2(1500, 1600), 2, 1, 3);
    EXPECT_EQ(s->_getMess(), 70);
    harness->step();
    EXPECT_EQ(s->getBody().size(), 5u);
    EXPECT_EQ(s->getPathPoints().size(), 5u);
    EXPECT_EQ(s->getDrawnPos().size(), 5u);
    // Food under an id the server hands out again replaces the old item.
    addFood(400, Vec2(10, 10), 1);
    EXPECT_EQ(foodItems(), 1);
}

TEST_F(OnlineWorldTest, PowerUpStatesComeAndGoWithTheMoves) {
    startMatch(room(0, {{3, Vec2(1600, 1600)}}));
    GMSnake* s = snake(3);
    Snake::BroadMove m;
    m.set_timeval(now());
    Snake::Snake* e = m.add_snake();
    e->set_userid(3);
    e->mutable_nextpos()->set_x(1623);
    e->mutable_nextpos()->set_y(1600);
    e->set_nexttimeval(now() + kStepMs);
    e->set_proper_status(MapCreate::kMagnetBit | MapCreate::kShieldBit);
    deliver(10, m);
    EXPECT_NE(s->getBody()[0]->getChildByTag(GMSnake::kMagnetEffectTag), nullptr);
    EXPECT_NE(s->getBody()[0]->getChildByTag(GMSnake::kShieldEffectTag), nullptr);
    e->set_proper_status(MapCreate::kShieldBit);
    deliver(10, m);
    EXPECT_EQ(s->getBody()[0]->getChildByTag(GMSnake::kMagnetEffectTag), nullptr);
    EXPECT_NE(s->getBody()[0]->getChildByTag(GMSnake::kShieldEffectTag), nullptr);
    // A move without the field leaves the effects as they are.
    e->clear_proper_status();
    deliver(10, m);
    EXPECT_NE(s->getBody()[0]->getChildByTag(GMSnake::kShieldEffectTag), nullptr);
}

TEST_F(OnlineWorldTest, SteeringIsSentAgainOnlyPastFiveDegreesOrABoostChange) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    ControlBt* control = play->getControlBt();
    const float small = 0.08f;  // under 5 degrees
    control->setdir(std::cos(small), std::sin(small));
    harness->step();
    EXPECT_FLOAT_EQ(map()->getLastRadian(), 0.f);
    control->setdir(std::cos(0.1f), std::sin(0.1f));
    harness->step();
    EXPECT_NEAR(map()->getLastRadian(), 0.1f, 1e-5);
}

TEST_F(OnlineWorldTest, ThePlayersDeathCreditsTheMurdererAndBringsThePanelASecondLater) {
    startMatch(room(0, {{3, Vec2(1000, 1000)}, {4, Vec2(1200, 1000)}}));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    die(4, kPlayerId);
    EXPECT_EQ(map()->getKillNum(), 1);
    EXPECT_EQ(snake(4), nullptr);
    EXPECT_EQ(map()->getChildByTag(4), nullptr);
    harness->step();
    die(kPlayerId, 3);
    EXPECT_EQ(snake(kPlayerId), nullptr);
    harness->advance(0.9f);
    EXPECT_EQ(panel(), nullptr);
    harness->advance(0.2f);
    GameOverLayer* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getMode(), 0);
    EXPECT_EQ(p->getLocalZOrder(), MapCreate::kOnlineGameOverZ);
    EXPECT_EQ(map()->getOwnMess(), 60);
    // One panel, however many of the messages follow.
    die(kPlayerId, 3);
    harness->advance(1.2f);
    int panels = 0;
    for (engine::Node* child : play->getChildren())
        if (dynamic_cast<GameOverLayer*>(child)) ++panels;
    EXPECT_EQ(panels, 1);
}

TEST_F(OnlineWorldTest, SportSurvivorOfThreeSeesThePanelASecondAfterTheLastRivalDies) {
    SnakeManager::getInstance()->setRoom(5, 2);
    startMatch(room(2, {{3, Vec2(1000, 1000)}, {4, Vec2(1200, 1000)}}));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    harness->advance(1.1f);  // the leaderboard has taken its list
    die(3, kPlayerId);
    harness->advance(1.5f);
    EXPECT_EQ(panel(), nullptr);
    die(4, 0);
    EXPECT_EQ(snake(kPlayerId), nullptr);  // the winner leaves the field
    harness->advance(0.9f);
    EXPECT_EQ(panel(), nullptr);
    harness->advance(0.2f);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getMode(), 2);
    EXPECT_FALSE(play->getOnlineRank()->getDigitSprite(0)->isVisible());
}

TEST_F(OnlineWorldTest, TheEndOfATimedRoundBringsThePanel) {
    startMatch(room(1, {{3, Vec2(1000, 1000)}}));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    Snake::BroadAllTimeUp up;
    up.set_ifend(false);
    deliver(35, up);
    harness->advance(1.2f);
    EXPECT_EQ(panel(), nullptr);
    up.set_ifend(true);
    deliver(35, up);
    harness->advance(1.1f);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getMode(), 1);
}

TEST_F(OnlineWorldTest, ARocketThatHitsCreditsItsShooterAndRemovesTheVictim) {
    startMatch(room(0, {{3, Vec2(1000, 1000)}}));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    Snake::BroadShotBullet shot;
    Snake::Bullet* b = shot.mutable_bullet();
    b->set_userid(kPlayerId);
    b->mutable_now_position()->set_x(1600);
    b->mutable_now_position()->set_y(1600);
    b->mutable_end_position()->set_x(600);
    b->mutable_end_position()->set_y(1600);
    b->set_speed(750);
    b->set_bulletid(77);
    deliver(28, shot);
    ASSERT_NE(map()->getChildByTag(77), nullptr);
    Snake::BulletBoomPoint boom;
    boom.set_bulletid(77);
    boom.set_userid(3);
    boom.mutable_point()->set_x(1000);
    boom.mutable_point()->set_y(1000);
    deliver(38, boom);
    EXPECT_EQ(map()->getKillNum(), 1);
    EXPECT_EQ(map()->getChildByTag(77), nullptr);
    EXPECT_TRUE(map()->getBulletId().empty());
    EXPECT_EQ(snake(3), nullptr);
    // A shield that took the rocket names no victim: nothing else changes.
    boom.set_bulletid(78);
    boom.set_userid(0);
    deliver(38, boom);
    EXPECT_EQ(map()->getKillNum(), 1);
    EXPECT_NE(snake(kPlayerId), nullptr);
}

TEST_F(OnlineWorldTest, HandlersIgnoreMessagesOfAnotherTypeAndNull) {
    startMatch(room(0, {{3, Vec2(1000, 1000)}}));
    Snake::BroadFood food;
    for (unsigned short cmd : PlayScene::kMatchCommands) {
        if (cmd != 8) deliver(cmd, food);
        SnakeManager::getInstance()->dispathMsg(cmd, nullptr);
    }
    EXPECT_EQ(map()->getSnakeSp().size(), 1u);
}

TEST_F(OnlineWorldTest, ALostConnectionShowsNoticeEightyNineThenTheMenuTaggedOneEleven) {
    startMatch(room(0));
    auto* dispatcher = harness->director()->getEventDispatcher();
    dispatcher->dispatchCustomEvent(SnakeManager::kCloseEvent);
    dispatcher->dispatchCustomEvent(SnakeManager::kErrorEvent);
    engine::Node* notice = play->getChildByTag(PlayScene::kLostConnectionNoticeTag);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), PlayScene::kLostConnectionNoticeZ);
    int notices = 0;
    for (engine::Node* child : play->getChildren())
        if (child->getTag() == PlayScene::kLostConnectionNoticeTag) ++notices;
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(harness->logContains("onCloseEvent  playsScene"));
    harness->advance(0.9f);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag);
    harness->advance(0.2f);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kLostConnectionMenuTag);
    // Leaving took the match's handlers with it.
    for (unsigned short cmd : PlayScene::kMatchCommands)
        EXPECT_FALSE(SnakeManager::getInstance()->hasMsgHandler(cmd)) << cmd;
}

TEST_F(OnlineWorldTest, ReplayFromThePanelEntersANewRoomAndItsSceneKeepsItsHandlers) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    die(kPlayerId, 0);
    harness->advance(1.1f);
    ASSERT_NE(panel(), nullptr);
    panel()->reStart(nullptr);
    EXPECT_TRUE(panel()->isReplayPending());
    EXPECT_TRUE(SnakeManager::getInstance()->hasMsgHandler(GameOverLayer::kRoomInitCommand));
    PlayScene* old = play;

    Snake::RoomInit next = room(0, {{3, Vec2(900, 900)}});
    next.set_roomid(6);
    deliver(3, next);
    harness->step();
    engine::Scene* running = harness->runningScene();
    ASSERT_EQ(running->getTag(), PlayScene::kMatchSceneTag);
    auto* fresh = dynamic_cast<PlayScene*>(running->getChildren().at(0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(SnakeManager::getInstance()->getRoomId(), 6);
    EXPECT_FALSE(SnakeManager::getInstance()->hasMsgHandler(GameOverLayer::kRoomInitCommand));
    for (unsigned short cmd : PlayScene::kMatchCommands)
        EXPECT_TRUE(SnakeManager::getInstance()->hasMsgHandler(cmd)) << cmd;
    play = fresh;
    enter(4, Vec2(1000, 1000), 0.f);
    EXPECT_NE(snake(4), nullptr);
}

TEST_F(OnlineWorldTest, AReplayWhoseRoomNeverComesStillEndsOnTheMenu) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    die(kPlayerId, 0);
    harness->advance(1.1f);
    ASSERT_NE(panel(), nullptr);
    panel()->reStart(nullptr);
    harness->advance(6.5f);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMenuSceneTag);
}

TEST_F(OnlineWorldTest, APanelLeavingAfterItsReplayWasCalledOffTakesItsRoomHandlerAlong) {
    startMatch(room(0));
    enter(kPlayerId, Vec2(1600, 1600), 0.f);
    die(kPlayerId, 0);
    harness->advance(1.1f);
    ASSERT_NE(panel(), nullptr);
    panel()->reStart(nullptr);
    ASSERT_TRUE(SnakeManager::getInstance()->hasMsgHandler(GameOverLayer::kRoomInitCommand));
    // Back to the menu clears the pending replay before the panel leaves; the panel's handler goes anyway.
    panel()->backMainMenu(nullptr);
    EXPECT_FALSE(panel()->isReplayPending());
    engine::Scene* elsewhere = engine::Scene::create();  // a scene with no handler of its own
    harness->runScene(elsewhere);
    EXPECT_EQ(harness->runningScene(), elsewhere);
    EXPECT_FALSE(SnakeManager::getInstance()->hasMsgHandler(GameOverLayer::kRoomInitCommand));
    // A room arriving now reaches nobody.
    Snake::RoomInit late = room(0);
    deliver(3, late);
    harness->step();
    EXPECT_EQ(harness->runningScene(), elsewhere);
}

}  // namespace

// A robot that dies is kept by its world and born again as the next robot. Reborn, it must be a new robot in
// every way that shows: whatever its last life left (effects, power-ups, boost, timers, actions, node state)
// is gone, and a match plays exactly as it would with robots made anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "game/GameValues.h"
#include "game/RobotSnake.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace {

constexpr float kDt = testsupport::EngineHarness::kFrameDt;
constexpr long kDyingSeed = 11;
constexpr long kSpawnSeed = 29;

class RobotRebirthTest : public GameFixture {
protected:
    // Frames for the test catalogue's names (distinct rectangles, so that a sprite's rectangle names its
    // frame), and a trail file that exists, so that sprites come from the kept ones and trails are made.
    void SetUp() override {
        GameFixture::SetUp();
        texture = engine::Texture2D::create(64, 64);
        const char* names[] = {"h", "b0", "b1", "t0", "t1"};
        for (int i = 0; i < 5; ++i)
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(i * 10.f, 0, 10, 10)), names[i]);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files->writeStringToFile(files->getStringFromFile("effect/002_wudi.plist"),
                                             assetDir + "/effect/trail.plist"));
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        GameFixture::TearDown();
    }

    engine::Texture2D* texture = nullptr;
};

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

void describeNode(std::ostringstream& o, engine::Node* n) {
    o << " at " << n->getPosition().x << "," << n->getPosition().y << " rot " << n->getRotation() << " scale "
      << n->getScaleX() << "," << n->getScaleY() << " visible " << n->isVisible() << " tag " << n->getTag() << " z "
      << n->getLocalZOrder() << " opacity " << int(n->getOpacity()) << " colour " << int(n->getColor().r) << ","
      << int(n->getColor().g) << "," << int(n->getColor().b) << " running " << n->isRunning() << " actions "
      << n->getNumberOfRunningActions() << " update " << scheduler()->isUpdateScheduled(n) << " paused "
      << scheduler()->isTargetPaused(n) << " name '" << n->getName() << "' data " << (n->getUserData() != nullptr)
      << " children";
    for (engine::Node* child : n->getChildren()) o << " " << child->getTag() << "@" << child->getLocalZOrder();
}

template <class Points>
void describePoints(std::ostringstream& o, const char* what, const Points& points) {
    o << "\n" << what;
    for (const engine::Vec2& p : points) o << " " << p.x << "," << p.y;
}

// Everything of a snake a player, the map or a test can see, floats written exactly.
std::string describe(SingleSnake* s) {
    std::ostringstream o;
    o << std::hexfloat;
    o << "snake";
    describeNode(o, s);
    o << "\nid " << s->getUserId() << " nick " << s->getNickName() << " skin " << s->getSkinId() << " mass "
      << s->_getMess() << " unbeat time " << s->getUnbeatTime() << " unbeat timer " << s->isScheduled("unbeatTimeUp")
      << " extra timer " << s->isScheduled("extra") << "\nframes " << s->getHeadFrame() << " /";
    for (const std::string& f : s->getBodyFrames()) o << " " << f;
    o << " /";
    for (const std::string& f : s->getTailFrames()) o << " " << f;
    o << " sheet '" << s->getFrameSheet() << "' effects " << s->getEffectTable().size();
    o << "\nheading " << s->getRadian() << " speed " << s->getMoveSpeed() << " boosting " << s->getSpeed()
      << " wanted " << s->getBoostWanted() << " magnet " << s->getEatDistanse() << " shield " << s->getShield()
      << " unbeat " << s->getUnBeat() << " held " << s->getMagnetNum() << "," << s->getShieldNum() << ","
      << s->getBulletNum() << " step " << s->stepTime();
    describePoints(o, "targets", s->getTargets());
    describePoints(o, "path", s->getPathPoints());
    describePoints(o, "drawn", s->getDrawnPos());
    o << "\nangles";
    for (float a : s->getPathAngles()) o << " " << a;
    o << "\nnext " << s->getNextPos().x << "," << s->getNextPos().y << " at " << s->getNextTime() << " delay "
      << s->getDelay() << " interval " << s->getInterval() << " stale " << s->isStale();
    if (auto* robot = dynamic_cast<RobotSnake*>(s))
        o << "\nrobot target " << robot->getTargetDir() << " boost stamp " << robot->getBoostStamp();
    // The children in their order: the sprites by their place in the body, the label by its text.
    const std::vector<engine::Sprite*>& body = s->getBody();
    for (engine::Node* child : s->getChildren()) {
        o << "\n";
        size_t place = 0;
        while (place < body.size() && body[place] != child) ++place;
        if (child == s->getNameLabel()) {
            engine::Label* label = s->getNameLabel();
            o << "label '" << label->getString() << "' " << label->getSystemFontName() << " "
              << label->getSystemFontSize() << " size " << label->getContentSize().width << "x"
              << label->getContentSize().height;
        } else if (place < body.size()) {
            o << "sprite " << place << " frame " << static_cast<engine::Sprite*>(child)->getTextureRect().origin.x;
        } else {
            o << "other";
        }
        describeNode(o, child);
    }
    o << "\nbody " << body.size();
    for (engine::Sprite* sprite : body) o << (sprite->getParent() == s ? " in" : " out");
    engine::ParticleSystem* trail = s->getEmitter();
    o << "\ntrail ";
    if (!trail) {
        o << "none";
    } else {
        o << (trail->getParent() == s->getParent() ? "world" : !body.empty() && trail->getParent() == body[0] ? "head"
                                                                                                              : "elsewhere");
        describeNode(o, trail);
    }
    return o.str();
}

int indexOf(SingleMap* world, const SingleSnake* snake) {
    const auto& snakes = world->getSingleSnake();
    for (size_t i = 0; i < snakes.size(); ++i)
        if (snakes[i].get() == snake) return static_cast<int>(i);
    return -1;
}

// How the robot that dies has lived.
struct LastLife {
    const char* label;
    int trail;         // 0: none, 1: in the world layer, 2: on its head
    bool invincible;   // dies while its creation effect and timer are still on
    bool powerUps;     // shield and magnet on, power-ups held
    bool boosting;     // grown and boosting
};

const LastLife kLastLives[] = {
    {"invincible, trail in the world", 1, true, false, false},
    {"shield and magnet on, power-ups held, trail on the head", 2, false, true, false},
    {"grown and boosting, no trail", 0, false, false, true},
    {"everything at once", 1, true, true, true},
};

// In a world emptied of snakes: a robot spawned, lived as `life` says, killed; then the next spawn. With
// `holdTheDead` the test keeps a reference to the dead robot, which the world then leaves alone: the next
// robot is made anew. Returns the next robot; `dead` gets the one that died, `trail` its trail.
RobotSnake* dieAndSpawn(SingleMap* world, const LastLife& life, bool holdTheDead, engine::RefPtr<SingleSnake>& dead,
                        engine::RefPtr<engine::ParticleSystem>& trail) {
    srand48(kDyingSeed);
    world->newSnake();
    engine::AutoreleasePool::getInstance().clear();  // as the end of a frame does
    auto* robot = dynamic_cast<RobotSnake*>(world->getSingleSnake().back().get());
    if (!robot) return nullptr;
    const engine::Vec2 head = robot->getBody()[0]->getPosition();
    // Towards the middle, so that it meets no wall while it lives.
    robot->setRadian(std::atan2(1600.f - head.y, 1600.f - head.x));
    if (life.trail == 1) robot->setEffect(500, world);
    if (life.trail == 2) robot->setEffect(500, nullptr);
    if (life.powerUps) {
        for (int food : {game::kMagnetFood, game::kMagnetFood, game::kShieldFood, game::kShieldFood, game::kBulletFood})
            robot->addProper(food);
        world->useProper(robot->getUserId(), game::kPropShield);
        world->useProper(robot->getUserId(), game::kPropMagnet);
    }
    if (life.boosting) {
        robot->_addMess(200);
        robot->setSpeed(true);
    }
    robot->setTargetDir(0.7f);
    robot->setBoostStamp(99);
    robot->setDelay(40);
    robot->setOnlineMap(world);
    robot->setScale(1.5f);
    robot->setVisible(false);
    robot->setRotation(12.f);
    robot->setOpacity(90);
    robot->setName("dying");
    robot->setUserData(world);
    robot->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, 90.f)));
    robot->schedule([](float) {}, 0.5f, "extra");
    if (!life.invincible) robot->unbeatTimeUp(0.f);  // what its timer does once the world runs
    const int frames = life.invincible ? 30 : 200;   // past the three seconds of invincibility
    for (int i = 0; i < frames; ++i) robot->update(kDt);

    trail = robot->getEmitter();
    world->snakeDie(indexOf(world, robot));
    dead = holdTheDead ? robot : nullptr;
    srand48(kSpawnSeed);
    world->newSnake();
    return dynamic_cast<RobotSnake*>(world->getSingleSnake().back().get());
}

TEST_F(RobotRebirthTest, ARobotRebornIsLikeOneMadeAnewWhateverItsLastLifeLeft) {
    for (const LastLife& life : kLastLives) {
        SCOPED_TRACE(life.label);
        SingleMap* reusing = makeWorld();
        SingleMap* making = makeWorld();
        for (SingleMap* world : {reusing, making}) {
            clearSnakes(world);
            clearFood(world);
        }
        ASSERT_EQ(reusing->getNextRobotName(), making->getNextRobotName());
        ASSERT_EQ(reusing->getNextRobotId(), making->getNextRobotId());

        engine::RefPtr<SingleSnake> none, held;
        engine::RefPtr<engine::ParticleSystem> trail;
        RobotSnake* reborn = dieAndSpawn(reusing, life, false, none, trail);
        ASSERT_NE(reborn, nullptr);
        EXPECT_EQ(reusing->getSpareRobotCount(), 0u) << "the dead robot was taken";
        RobotSnake* made = dieAndSpawn(making, life, true, held, trail);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, held.get()) << "a robot someone still holds is not used again";
        EXPECT_EQ(making->getSpareRobotCount(), 1u);

        // The dead one has let go of everything it drew: no trail left in the world, no sprite, no timer.
        EXPECT_EQ(held->getEmitter(), nullptr);
        EXPECT_EQ(held->getChildrenCount(), 0u);
        EXPECT_TRUE(held->getBody().empty());
        EXPECT_FALSE(held->isScheduled("unbeatTimeUp"));
        EXPECT_EQ(trail.get() != nullptr, life.trail != 0);
        if (trail) {
            EXPECT_EQ(trail->getParent(), nullptr) << "its trail stayed behind";
        }

        EXPECT_EQ(describe(reborn), describe(made));
        // And they live on alike, grown and boosting: the timers and counters that no getter shows show in what
        // follows.
        for (RobotSnake* robot : {reborn, made}) {
            robot->_addMess(100);
            robot->setSpeed(true);
        }
        for (int frame = 0; frame < 360; ++frame) {
            reborn->update(kDt);
            made->update(kDt);
            if (describe(reborn) != describe(made)) {
                ADD_FAILURE() << "they part at frame " << frame << "\nreborn:\n"
                              << describe(reborn) << "\nmade anew:\n"
                              << describe(made);
                break;
            }
        }
    }
}

TEST_F(RobotRebirthTest, TheKeptRobotsAreBoundedAndThePlayersSnakeIsNeverKept) {
    SingleMap* world = makeWorld();
    SingleSnake* player = world->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    engine::RefPtr<SingleSnake> playerHeld(player);
    const size_t robots = SingleMap::kSpareRobotLimit + 5;
    while (world->getSingleSnake().size() < robots + 1) world->newSnake();
    engine::AutoreleasePool::getInstance().clear();  // as the end of a frame does

    world->snakeDie(indexOf(world, player));
    EXPECT_EQ(world->getSpareRobotCount(), 0u) << "the player's snake is not kept";
    while (!world->getSingleSnake().empty()) world->snakeDie(0);
    EXPECT_EQ(world->getSpareRobotCount(), SingleMap::kSpareRobotLimit);

    // Every spawn takes a kept robot until none is left; none of them is the player's snake.
    for (size_t i = 0; i < SingleMap::kSpareRobotLimit + 2; ++i) {
        world->newSnake();
        EXPECT_NE(world->getSingleSnake().back().get(), player);
        EXPECT_NE(dynamic_cast<RobotSnake*>(world->getSingleSnake().back().get()), nullptr);
    }
    EXPECT_EQ(world->getSpareRobotCount(), 0u);
    EXPECT_EQ(player->getParent(), nullptr);
}

// A whole match from one start, the player kept alive and a robot killed every 40 frames; each frame's
// snakes, written out. With `holdTheDead` every dead robot is held by the test, so that none is used again.
std::vector<std::string> playMatch(std::vector<SingleMap*>& worlds, testsupport::EngineHarness& harness,
                                   bool holdTheDead, int& reborn, int& madeAnew) {
    engine::Clock::setManual();
    engine::Random::shared().seed(std::mt19937::default_seed);
    SingleMap* world = SingleMap::create();
    world->retain();
    worlds.push_back(world);
    world->singleMapInit(3, nullptr, nullptr, 1);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(world);
    harness.runScene(scene);

    std::vector<std::string> frames;
    std::vector<engine::RefPtr<SingleSnake>> held;
    std::set<const SingleSnake*> dead;
    // Every snake the match has had; a robot not among them was made during the match.
    std::set<const SingleSnake*> seen;
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake()) seen.insert(snake.get());
    reborn = madeAnew = 0;
    for (int frame = 0; frame < 640; ++frame) {
        if (SingleSnake* player = world->getPlayerSnake()) {
            player->setShield(true);
            const engine::Vec2 head = player->getBody()[0]->getPosition();
            if (head.x < 600 || head.x > 2600 || head.y < 600 || head.y > 2600)
                player->setRadian(std::atan2(1600.f - head.y, 1600.f - head.x));
        }
        if (frame % 40 == 20)
            for (size_t i = 0; i < world->getSingleSnake().size(); ++i) {
                SingleSnake* snake = world->getSingleSnake()[i].get();
                if (snake == world->getPlayerSnake()) continue;
                dead.insert(snake);
                if (holdTheDead) held.emplace_back(snake);
                world->snakeDie(static_cast<int>(i));
                break;
            }
        harness.step();
        std::string all;
        for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake()) {
            if (dead.erase(snake.get())) ++reborn;
            if (seen.insert(snake.get()).second) ++madeAnew;
            all += describe(snake.get()) + "\n";
        }
        frames.push_back(all + "food " + std::to_string(world->getSingleFood()->getChildrenCount()));
    }
    harness.runScene(engine::Scene::create());
    return frames;
}

TEST_F(RobotRebirthTest, AMatchPlaysTheSameWhetherItsDeadRobotsAreRebornOrMadeAnew) {
    int reborn = 0, rebornWhenHeld = 0, made = 0, madeWhenHeld = 0;
    const std::vector<std::string> reusing = playMatch(worlds, *harness, false, reborn, made);
    const std::vector<std::string> making = playMatch(worlds, *harness, true, rebornWhenHeld, madeWhenHeld);
    EXPECT_GE(reborn, 10) << "robots were reborn";
    EXPECT_EQ(made, 0) << "every spawn of the match found a robot to use again";
    EXPECT_EQ(rebornWhenHeld, 0);
    EXPECT_GE(madeWhenHeld, reborn);
    ASSERT_EQ(reusing.size(), making.size());
    for (size_t frame = 0; frame < reusing.size(); ++frame)
        if (reusing[frame] != making[frame]) {
            ADD_FAILURE() << "the matches part at frame " << frame << "\nreborn:\n"
                          << reusing[frame] << "\nmade anew:\n"
                          << making[frame];
            break;
        }
}

}  // namespace

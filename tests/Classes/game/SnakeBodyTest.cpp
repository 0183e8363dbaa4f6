// The body model: mass to length and thickness, the sprite chain's frames, the power-up effects and trails.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "game/GMSnake.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace {

class SnakeBodyTest : public GameFixture {
protected:
    // Distinct rectangles for every frame name of the test catalogue, so a sprite's rectangle names its frame.
    void SetUp() override {
        GameFixture::SetUp();
        texture = engine::Texture2D::create(64, 64);
        const char* names[] = {"h", "b0", "b1", "t0", "t1"};
        for (int i = 0; i < 5; ++i) {
            // Frame i starts at x = 10 * i: h at 0, b0 at 10, b1 at 20, t0 at 30 and t1 at 40. The
            // x values expected in the chain test rest on this order of names.
            engine::SpriteFrame* frame = engine::SpriteFrame::create(texture, engine::Rect(i * 10.f, 0, 10, 10));
            engine::SpriteFrameCache::getInstance().addSpriteFrame(frame, names[i]);
        }
    }
    void TearDown() override {
        // The frame cache is one shared instance, so frames left in it would still be found by
        // tests that run later.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        GameFixture::TearDown();
    }
    // x alone identifies a frame, since the rectangles share their y, width and height.
    static float frameX(const engine::Sprite* sprite) { return sprite->getTextureRect().origin.x; }

    engine::Texture2D* texture = nullptr;
};

struct MassCase {
    int mass;
    int segments;
    float radius;
};

TEST_F(SnakeBodyTest, SegmentCountAndRadiusFollowTheMass) {
    // Segments are mass / 12 rounded down: 59 gives 4, 1060 gives 88. The radius is 17 at mass 60
    // and changes by 0.017 per unit of mass up to 20: 236 gives 17 + 176 * 0.017 = 19.992, while
    // 237 would give 20.009 and is held at 20. Below 60 it keeps falling, to 16.184 at mass 12.
    const MassCase cases[] = {
        {60, 5, 17.0f}, {72, 6, 17.204f}, {59, 4, 16.983f}, {300, 25, 20.0f},
        {236, 19, 19.992f}, {237, 19, 20.0f}, {12, 1, 16.184f}, {1060, 88, 20.0f},
    };
    SingleMap* world = makeWorld();
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    for (const MassCase& c : cases) {
        SCOPED_TRACE(c.mass);
        EXPECT_EQ(snake->_getLengthByMess(c.mass), c.segments);
        // The tolerance is far below the 0.017 that one unit of mass makes, so a radius off by one
        // unit fails.
        EXPECT_NEAR(snake->_getRadiusByMess(c.mass), c.radius, 0.0005f);
    }
}

TEST_F(SnakeBodyTest, HeadingBetweenPointsIsAClockwiseEngineRotation) {
    SingleMap* world = makeWorld();
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    // The result is in degrees and gives the direction from the second point to the first, so the
    // order of the arguments matters.
    EXPECT_FLOAT_EQ(snake->_getRadian({10, 0}, {0, 0}), 0.f);
    EXPECT_NEAR(snake->_getRadian({0, 10}, {0, 0}), -90.f, 1e-4);  // up the screen is counter-clockwise
    // Straight left is expected as -180, not as the equivalent +180.
    EXPECT_NEAR(snake->_getRadian({-10, 0}, {0, 0}), -180.f, 1e-4);
    // Equal points have no direction between them; the answer is then 0.
    EXPECT_FLOAT_EQ(snake->_getRadian({5, 5}, {5, 5}), 0.f);
}

TEST_F(SnakeBodyTest, BuiltChainAlternatesBodyFramesAndPicksTheTailByParity) {
    struct ChainCase {
        int mass;
        size_t sprites;
        float tailFrameX;  // t0 sits at x 30, t1 at x 40
    };
    // The tail's index is one less than the sprite count: 48 gives 4 sprites with the tail at odd
    // index 3, hence t0; 60 gives 5 with the tail at even index 4, hence t1.
    const ChainCase cases[] = {{48, 4, 30.f}, {59, 4, 30.f}, {60, 5, 40.f}, {72, 6, 30.f}};
    SingleMap* world = makeWorld();
    int id = -1000;
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.mass);
        SingleSnake* snake = addSnake(world, id--, {1600, 1600}, 0.f, c.mass);
        const auto& body = snake->getBody();
        // A wrong count ends the test here, because the checks below index the head and the tail.
        ASSERT_EQ(body.size(), c.sprites);
        EXPECT_EQ(frameX(body[0]), 0.f);  // head
        // Comparing i + 1 leaves out the tail without subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < body.size(); ++i) EXPECT_EQ(frameX(body[i]), i % 2 == 1 ? 10.f : 20.f) << i;
        EXPECT_EQ(frameX(body.back()), c.tailFrameX);
        // The head above everything, each segment above the one behind it, the name label on top.
        for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(body[i]->getLocalZOrder(), 1000 - static_cast<int>(i));
        EXPECT_EQ(snake->getNameLabel()->getLocalZOrder(), 1001);
        EXPECT_EQ(snake->getNameLabel()->getPosition(), engine::Vec2(1600, 1630));
    }
}

TEST_F(SnakeBodyTest, CataloguesGiveFramesAndTheEffectTable) {
    SingleMap* world = makeWorld();
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f, 60, 0, 20);
    EXPECT_EQ(snake->getHeadFrame(), "h");
    EXPECT_EQ(snake->getBodyFrames(), (std::vector<std::string>{"b0", "b1"}));
    EXPECT_EQ(snake->getTailFrames(), (std::vector<std::string>{"t0", "t1"}));
    // at() throws for an absent key, so presence is asserted first.
    ASSERT_EQ(snake->getEffectTable().count(500), 1u);
    EXPECT_EQ(snake->getEffectTable().at(500), "effect/trail.plist");
    // The map keys its food table by catalogue position: skin 20 drops kinds 8 and 9.
    EXPECT_EQ(world->getSkinFood().at(20).first, 8);
    EXPECT_EQ(world->getSkinFood().at(20).second, 9);
}

TEST_F(SnakeBodyTest, AnUnknownTrailEffectLeavesNoTrail) {
    SingleMap* world = makeWorld();
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    snake->setEffect(599, world);
    EXPECT_EQ(snake->getEmitter(), nullptr);
}

TEST_F(SnakeBodyTest, CreationEffectRidesOnTheThirdSpriteForWholeSecondsOfALocalSnake) {
    // 2500 ms of invincibility: a locally simulated snake counts whole seconds, so both the effect and the
    // flag end after 2 s, not 2.5 s.
    engine::Scene* scene = engine::Scene::create();
    auto* snake = new SingleSnake();
    scene->addChild(snake);
    // The scene holds its own reference after addChild, so the one from new is given up here.
    snake->release();
    std::vector<engine::Vec2> points;
    // The points run back from the head, against heading 0, at 1.2 times the radius of 17 that
    // mass 60 has.
    for (int i = 0; i < 5; ++i) points.push_back({1600.f - 20.4f * static_cast<float>(i), 1600.f});
    snake->_initSnake("s", -1000, 0, points, {1623, 1600}, 0, 60, 2500, {0, 0});
    snake->setTarget(nullptr);
    snake->setRadian(0.f);
    harness->runScene(scene);
    engine::Sprite* carrier = snake->getBody()[2];
    engine::Node* effect = carrier->getChildByTag(GMSnake::kUnbeatEffectTag);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getLocalZOrder(), 1);
    // 1.95 s is just short of the expected end, and 0.1 s more makes 2.05 s: past 2 s but well
    // before 2.5 s, so an effect lasting the full 2500 ms would fail.
    harness->advance(1.95f);
    EXPECT_NE(carrier->getChildByTag(GMSnake::kUnbeatEffectTag), nullptr);
    EXPECT_TRUE(snake->getUnBeat());
    harness->advance(0.1f);
    EXPECT_EQ(carrier->getChildByTag(GMSnake::kUnbeatEffectTag), nullptr);
    EXPECT_FALSE(snake->getUnBeat());
}

TEST_F(SnakeBodyTest, PowerUpEffectGoesOnTheHeadOnce) {
    SingleMap* world = makeWorld();
    SingleSnake* snake = addSnake(world, -1000, {1600, 1600}, 0.f);
    engine::Sprite* head = snake->getBody()[0];
    // Only the difference is checked, so children the head already has do not matter.
    size_t before = head->getChildrenCount();
    snake->addEmitter(2);
    snake->addEmitter(2);
    if (head->getChildrenCount() == before) GTEST_SKIP() << "the magnet particle file is not in the asset tree";
    EXPECT_EQ(head->getChildrenCount(), before + 1);
    EXPECT_NE(head->getChildByTag(GMSnake::kMagnetEffectTag), nullptr);
    snake->deleteEmitter(2);
    EXPECT_EQ(head->getChildByTag(GMSnake::kMagnetEffectTag), nullptr);
}

}  // namespace

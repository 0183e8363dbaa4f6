// The application delegate's screen fitting and background handling, the stored settings, and the assembly
// of a single-player match.
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "GameFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_Start.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/ParticleFileCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemToggle.h"
#include "game/ControlBt.h"
#include "game/GameValues.h"
#include "game/PlayRank.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "game/SnakeCatalogue.h"
#include "net/SnakeManager.h"

namespace {

using engine::Vec2;

// Fixture for the tests below. Those that need a running match go through startMatch; the launch
// and background tests drive an AppDelegate of their own against the same harness director.
class PlaySceneTest : public GameFixture {
protected:
    // Writes the control pictures and the packed setting before the scene is created, so that both
    // are in place when the controls are built. The scene must have its first child by the time it
    // is returned from createScene, because that child is the result; it is null if the child is
    // not a SinglePlayScene, which is why some callers assert it.
    SinglePlayScene* startMatch(int roomType, int settingData) {
        writeControlPictures();
        engine::KeyValueStore::getInstance()->setIntegerForKey("settingData", settingData);
        engine::Scene* scene = SinglePlayScene::createScene(roomType);
        scene->setTag(PlayScene::kMatchSceneTag);
        harness->runScene(scene);
        return dynamic_cast<SinglePlayScene*>(scene->getChildren().at(0));
    }
};

// The design size has the frame's aspect ratio and never falls below 1280x720 in these cases:
// whichever side would come out short is the one that grows.
TEST_F(PlaySceneTest, DesignSizeKeepsTheHeightOnWideScreensAndTheWidthOnTallOnes) {
    struct FitCase {
        engine::Size frame;
        engine::Size design;
    };
    // For 2160x1080 the ratio is 2, so the height stays 720 and the width becomes 1440. For
    // 1024x768 the ratio is 4/3, so the width stays 1280 and the height becomes 960.
    const FitCase cases[] = {
        {{1920, 1080}, {1280, 720}}, {{1024, 768}, {1280, 960}}, {{2160, 1080}, {1440, 720}},
        {{1280, 720}, {1280, 720}},  {{720, 1280}, {1280, 2275.5557f}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        engine::Size design = AppDelegate::fitDesignSize(c.frame);
        // A tolerance is needed because some fits are not whole numbers: 1280 * 1280 / 720 is
        // 2275.55 and more.
        EXPECT_NEAR(design.width, c.design.width, 0.01);
        EXPECT_NEAR(design.height, c.design.height, 0.01);
    }
}

// The setting is one decimal number with a flag per digit: hundreds for music, tens for sound,
// units for the joystick side. So 101 splits into 1, 0, 1, and 10 into 0, 1, 0.
TEST_F(PlaySceneTest, SettingDataPacksMusicSoundAndJoystickSide) {
    struct SettingCase {
        int value;
        int music, sound, side;
    };
    const SettingCase cases[] = {{0, 0, 0, 0}, {101, 1, 0, 1}, {10, 0, 1, 0}, {111, 1, 1, 1}, {100, 1, 0, 0}};
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.value);
        SettingData data = SettingData::split(c.value);
        EXPECT_EQ(data.music, c.music);
        EXPECT_EQ(data.sound, c.sound);
        EXPECT_EQ(data.controlSide, c.side);
    }
}

TEST_F(PlaySceneTest, LaunchFitsTheScreenAndShowsTheStartScreen) {
    AppDelegate app;
    // The frame size has to be set before the launch, which derives the design size from it:
    // 2160x1080 gives 1440x720.
    harness->director()->setFrameSize(2160, 1080);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    harness->step();
    EXPECT_EQ(harness->director()->getDesignResolutionSize(), engine::Size(1440, 720));
    EXPECT_DOUBLE_EQ(harness->director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(harness->director()->isDisplayStats());
    ASSERT_NE(harness->runningScene(), nullptr);
    ASSERT_FALSE(harness->runningScene()->getChildren().empty());
    EXPECT_NE(dynamic_cast<UI_Start*>(harness->runningScene()->getChildren()[0]), nullptr);
}

TEST_F(PlaySceneTest, LaunchDecodesTheMatchPicturesBeforeAnyMatchStarts) {
    // The asset pack's own catalogue, which names the skins' sheet.
    std::string catalogue = engine::FileUtils::getInstance()->getStringFromFile(
        testsupport::EngineHarness::resourcesPath() + "/" + SnakeCatalogue::kSkinFile);
    ASSERT_FALSE(catalogue.empty());
    // Written to the same relative name in the test's own asset tree, so the launch reads this
    // catalogue rather than the fixture's small one.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(catalogue, assetDir + "/" + SnakeCatalogue::kSkinFile));
    // Both caches are emptied first, so whatever is found in them afterwards was put there by the
    // launch.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();

    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("skin/snakes.plist"));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded(SingleFood::kFoodSheet));
    // The texture pointers are kept, not just their presence, so that a picture decoded a second
    // time during the match would show up as a different object.
    std::vector<engine::Texture2D*> decoded;
    for (const char* picture : {"skin/snakes.png", "node/node.png", "map_01.png", "game/gear.png",
                                "game/scene_rocket.png", PlayRank::kDigitStrip}) {
        decoded.push_back(engine::TextureCache::getInstance().getTextureForKey(picture));
        EXPECT_NE(decoded.back(), nullptr) << picture;
    }
    // A match then draws from those very textures.
    startMatch(SinglePlayScene::kSingleEndless, 0);
    harness->step();
    // The index pairs each name with its pointer, so this list must keep the same names in the
    // same order as the one above.
    size_t i = 0;
    for (const char* picture : {"skin/snakes.png", "node/node.png", "map_01.png", "game/gear.png",
                                "game/scene_rocket.png", PlayRank::kDigitStrip})
        EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(picture), decoded[i++]) << picture;
}

// Takes both cache counters after the preload and expects them unchanged after two seconds' worth
// of play or so, with every kind of power-up in use.
TEST_F(PlaySceneTest, AfterTheLaunchsPreloadAMatchDecodesNoPictureAndParsesNoParticleFile) {
    // The asset pack's own catalogues, which name the skins' sheet and every trail effect.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* name : {SnakeCatalogue::kSkinFile, SnakeCatalogue::kEffectFile}) {
        std::string text = files->getStringFromFile(testsupport::EngineHarness::resourcesPath() + "/" + name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_TRUE(files->writeStringToFile(text, assetDir + "/" + name));
    }
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::ParticleFileCache::getInstance().clear();
    // Set before the preload and before the scene exists, so that the trail is already chosen when
    // the player's snake is made.
    SnakeManager::getInstance()->setEffect(509);  // the player wears a trail

    AppDelegate::preloadAssets();
    // The baselines are read between the preload and the creation of the scene, so pictures met
    // while the match is being assembled count as well.
    const size_t pictures = engine::TextureCache::getInstance().size();
    const uint64_t parsed = engine::ParticleFileCache::getInstance().parseCount();

    // Built without startMatch, which would write plain control pictures into the asset tree after
    // the preload has already run.
    engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
    harness->runScene(scene);
    SinglePlayScene* play = dynamic_cast<SinglePlayScene*>(scene->getChildren().at(0));
    ASSERT_NE(play, nullptr);
    // Power-ups used and a rocket fired, so that their effects are met too.
    SingleSnake* player = play->getMap()->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    // Each power-up must be held before it can be used, so the matching foods are given first.
    for (int food : {game::kMagnetFood, game::kShieldFood, game::kBulletFood}) player->addProper(food);
    for (int type : {game::kPropMagnet, game::kPropShield, game::kPropBullet}) play->getMap()->useProper(kPlayerId, type);
    harness->step(120);

    EXPECT_EQ(engine::TextureCache::getInstance().size(), pictures);
    EXPECT_EQ(engine::ParticleFileCache::getInstance().parseCount(), parsed);
}

TEST_F(PlaySceneTest, GoingToTheBackgroundAbandonsAMatchOnly) {
    AppDelegate app;
    startMatch(SinglePlayScene::kSingleEndless, 0);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(harness->director()->isAnimating());
    // The harness runs this frame by hand although the director's animation is stopped; the scene
    // is looked at only after it.
    harness->step();
    ASSERT_NE(harness->runningScene(), nullptr);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMenuSceneTag);

    // The menu scene is remembered so that the second trip to the background can be checked for
    // the very same scene, not merely one with the same tag.
    engine::Scene* menu = harness->runningScene();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(harness->director()->isAnimating());
    EXPECT_TRUE(harness->logContains("APP return"));
    app.applicationDidEnterBackground();
    harness->step();
    EXPECT_EQ(harness->runningScene(), menu);  // any other screen stays
}

TEST_F(PlaySceneTest, AMatchAssemblesControlsWorldAndBackdrop) {
    SinglePlayScene* play = startMatch(SinglePlayScene::kSingleTimed, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->getControlBt(), nullptr);
    ASSERT_NE(play->getMap(), nullptr);
    EXPECT_EQ(play->getControlBt()->getLocalZOrder(), 50);
    EXPECT_EQ(play->getMap()->getLocalZOrder(), 5);
    EXPECT_EQ(play->getMap()->getRoomType(), SinglePlayScene::kSingleTimed);
    EXPECT_EQ(play->getBgMusic(), 0);
    // The backdrop has no getter, so it is found by its type among the children. Its order 0 puts
    // it behind the world at 5 and the controls at 50.
    engine::LayerColor* backdrop = nullptr;
    for (engine::Node* child : play->getChildren())
        if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) backdrop = layer;
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getLocalZOrder(), 0);
    EXPECT_EQ(backdrop->getPosition(), Vec2(-1000, -1000));
    // From -1000 with a size of 6000 it reaches 5000 on both axes.
    EXPECT_EQ(backdrop->getContentSize(), engine::Size(6000, 6000));
    EXPECT_EQ(backdrop->getColor(), engine::Color3B(150, 100, 100));

    // While the player plays, the field keeps eleven snakes whatever happens to the robots.
    for (int second = 0; second < 30 && !play->getMap()->isPlayerOut(); ++second) {
        harness->advance(1.f);
        // The player may die within the second just advanced, so this is asked again before
        // counting; the loop condition then ends the run.
        if (!play->getMap()->isPlayerOut()) {
            EXPECT_EQ(play->getMap()->getSingleSnake().size(), 11u) << second;
        }
    }
}

TEST_F(PlaySceneTest, TheJoystickSideSwapsTheLayout) {
    struct LayoutCase {
        int settingData;
        Vec2 joystick, speed, firstButton, lastButton;
    };
    // The second layout mirrors the first across the 1280-wide screen: each x becomes 1280 - x, so
    // 200 turns into 1080 and 990 into 290, while y stays.
    const LayoutCase cases[] = {
        {0, {200, 200}, {1080, 200}, {990, 60}, {1180, 60}},
        {1, {1080, 200}, {200, 200}, {290, 60}, {100, 60}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.settingData);
        SinglePlayScene* play = startMatch(SinglePlayScene::kSingleEndless, c.settingData);
        ControlBt* control = play->getControlBt();
        EXPECT_EQ(control->getControlSide(), c.settingData % 10);
        EXPECT_EQ(control->getJoystick()->getPosition(), c.joystick);
        EXPECT_EQ(control->getSpeedButton()->getPosition(), c.speed);
        EXPECT_EQ(control->getPropertyBt(0).toggle->getPosition(), c.firstButton);
        EXPECT_EQ(control->getPropertyBt(2).toggle->getPosition(), c.lastButton);
    }
}

TEST_F(PlaySceneTest, ThePlayerSteersWithTheJoystickThroughTheWorld) {
    SinglePlayScene* play = startMatch(SinglePlayScene::kSingleEndless, 0);
    SingleSnake* player = play->getMap()->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    // The ring's centre is at (200, 200) and its radius is 100, so this touch lies on its top edge
    // and asks for a heading of pi / 2.
    harness->touch(1, {200, 300}, testsupport::TouchPhase::Began);  // straight up
    harness->step(20);
    EXPECT_NEAR(player->getRadian(), game::kPiF / 2, 1e-5);
    // The camera keeps the head in the middle of the screen.
    Vec2 head = player->getBody()[0]->getPosition();
    // World position plus head position should give the screen's centre, (640, 360). The snake is
    // travelling along y, where 15 units of difference are allowed against 1 on x.
    EXPECT_NEAR(play->getMap()->getPositionX(), 640 - head.x, 1.f);
    EXPECT_NEAR(play->getMap()->getPositionY(), 360 - head.y, 15.f);
}

TEST_F(PlaySceneTest, EachPowerUpButtonSpendsThePlayersOwnPowerUpOfItsKind) {
    struct ButtonCase {
        const char* name;
        int foodCode;
        Vec2 button;  // the joystick-on-the-left layout of a 1280-wide screen
        int (SingleSnake::*held)() const;
        bool (SingleSnake::*active)() const;  // null for the rocket, which has no lasting state
    };
    // The order is that of the buttons from left to right, not of the food codes, since the index
    // is also passed to getPropertyBt: the rocket's code 2000 comes last.
    const ButtonCase cases[] = {
        {"magnet", 1000, {990, 60}, &SingleSnake::getMagnetNum, &SingleSnake::getEatDistanse},
        {"shield", 3000, {1085, 60}, &SingleSnake::getShieldNum, &SingleSnake::getShield},
        {"rocket", 2000, {1180, 60}, &SingleSnake::getBulletNum, nullptr},
    };
    SinglePlayScene* play = startMatch(SinglePlayScene::kSingleEndless, 0);
    SingleSnake* player = play->getMap()->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    ControlBt* control = play->getControlBt();
    // One of each, held by the snake and shown on the buttons as collecting them does.
    for (const ButtonCase& c : cases) {
        // The snake and the controls keep separate counts, so both are given the power-up; a tap
        // must then bring both back to 0.
        player->addProper(c.foodCode);
        control->addProper(c.foodCode);
    }
    for (size_t i = 0; i < 3; ++i) {
        const ButtonCase& c = cases[i];
        SCOPED_TRACE(c.name);
        harness->tap(c.button);
        EXPECT_EQ((player->*c.held)(), 0);
        EXPECT_EQ(control->getPropertyBt(static_cast<int>(i)).count, 0);
        // Calling through a null member pointer is undefined, so the rocket's case skips this
        // check.
        if (c.active) {
            EXPECT_TRUE((player->*c.active)());
        }
        // The buttons not pressed yet still hold theirs.
        for (size_t j = i + 1; j < 3; ++j) EXPECT_EQ((player->*cases[j].held)(), 1) << cases[j].name;
    }
}

TEST_F(PlaySceneTest, ANewScreenSizeKeepsTheDesignSize) {
    AppDelegate app;
    harness->director()->setFrameSize(1920, 1080);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    harness->step();
    // Fitting this frame afresh would give 1280x960; the design size from the launch, 1280x720,
    // must stay while the frame size changes.
    app.applicationScreenSizeChanged(1024, 768);
    EXPECT_EQ(harness->director()->getFrameSize(), engine::Size(1024, 768));
    EXPECT_EQ(harness->director()->getDesignResolutionSize(), engine::Size(1280, 720));
}

TEST_F(PlaySceneTest, MusicIsSilentWhenTheHundredsDigitIsSet) {
    // 110 sets the music and sound digits and leaves the joystick side at 0; the scene reports the
    // music digit as it is stored.
    SinglePlayScene* play = startMatch(SinglePlayScene::kSingleEndless, 110);
    EXPECT_EQ(play->getBgMusic(), 1);
}

}  // namespace

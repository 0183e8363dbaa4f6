// A whole single-player match as the player sees it: the HUD in the play scene and what the world pushes
// into it, the five-minute match running out, the player's death, the game-over panel that follows, and the
// main menu the panel returns to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Room.h"
#include "engine/base/Clock.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItem.h"
#include "engine/widget/MenuItemSprite.h"
#include "game/ControlBt.h"
#include "game/GameOverLayer.h"
#include "game/PlayRank.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace {

// Plays single-player matches through real scenes and checks what is on screen from the first
// frame to the main menu. start() builds a match scene, tags it and runs it; the tests then act on
// the map, the player's snake, the panel or the menu buttons, let frames pass, and read the HUD,
// the panel's texts and the running scene's tag. Clock::advanceSeconds moves the countdown without
// moving the world, while harness->advance plays frames and moves both. The nickname lives in the
// shared SnakeManager, so SetUp sets it and TearDown clears it.
class SingleMatchTest : public hudtest::HudTest {
protected:
    static constexpr const char* kPlayerName = "Me";

    void SetUp() override {
        HudTest::SetUp();
        SnakeManager::getInstance()->setNickname(kPlayerName);
    }
    void TearDown() override {
        SnakeManager::getInstance()->setNickname("");
        HudTest::TearDown();
    }
    SinglePlayScene* start(int roomType) {
        engine::Scene* scene = SinglePlayScene::createScene(roomType);
        scene->setTag(PlayScene::kMatchSceneTag);
        harness->runScene(scene);
        // Yields null unless the scene holds exactly one child and that child is the play scene,
        // so callers assert on the result before using it.
        return scene->getChildrenCount() == 1 ? dynamic_cast<SinglePlayScene*>(scene->getChildren()[0]) : nullptr;
    }
    static GameOverLayer* panelOf(SinglePlayScene* play) {
        for (engine::Node* child : play->getChildren())
            if (auto* panel = dynamic_cast<GameOverLayer*>(child)) return panel;
        return nullptr;
    }
    static std::vector<std::string> panelTexts(GameOverLayer* panel) {
        std::vector<std::string> texts;
        for (engine::Node* child : panel->getPanel()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        return texts;
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
    // The running scene is the main menu, tagged as such.
    void expectMenu(const char* when) {
        engine::Scene* scene = harness->runningScene();
        // A failed ASSERT here leaves only this helper, not the test that called it; the when text
        // tells which call it was.
        ASSERT_NE(scene, nullptr) << when;
        EXPECT_EQ(scene->getTag(), PlayScene::kMenuSceneTag) << when;
        ASSERT_EQ(scene->getChildrenCount(), 1u) << when;
        EXPECT_NE(dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]), nullptr) << when;
    }
};

TEST_F(SingleMatchTest, TheHudSitsAboveTheControlsAndFollowsTheWorld) {
    SinglePlayScene* play = start(SinglePlayScene::kSingleTimed);
    ASSERT_NE(play, nullptr);
    PlayRank* hud = play->getPlayRank();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getParent(), play);
    EXPECT_EQ(hud->getLocalZOrder(), 100);
    // The HUD has to be drawn over both the controls and the map, whatever their own orders are.
    EXPECT_GT(hud->getLocalZOrder(), play->getControlBt()->getLocalZOrder());
    EXPECT_GT(hud->getLocalZOrder(), play->getMap()->getLocalZOrder());

    // Single play: no delay text, no dot, and the day-best panel keeps its placeholders.
    EXPECT_FALSE(hud->getDelayLabel()->isVisible());
    for (engine::Sprite* dot : {hud->getGreenDot(), hud->getYellowDot(), hud->getRedDot()})
        EXPECT_FALSE(dot->isVisible());
    EXPECT_EQ(hud->getLengthLabel()->getString(), "60");
    EXPECT_EQ(hud->getDayBestNameLabel()->getString(), "......");
    EXPECT_EQ(hud->getDayBestValueLabel()->getString(), "......");
    EXPECT_EQ(hudtest::countdownText(hud), "05:00");

    // The first frame already filled the board: eleven snakes, so every row holds a name and a mass,
    // largest first.
    int previous = 1 << 30;
    for (const rankLabel& row : hud->getRows()) {
        ASSERT_NE(row.name->getString(), "......");
        const int mass = std::atoi(row.value->getString().c_str());
        EXPECT_GE(mass, 60);
        EXPECT_LE(mass, previous);
        previous = mass;
    }

    // The player grows well past everyone: the length follows on the next frame, the board on the next
    // one-second refresh, with the player's row on top in the highlight colour.
    SingleSnake* player = play->getMap()->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    player->_addMess(500);
    harness->step();
    // Compared with the live mass rather than 560, because the snake may have eaten during that
    // frame.
    EXPECT_EQ(hud->getLengthLabel()->getString(), std::to_string(player->_getMess()));
    harness->advance(1.f);
    // The world really runs during this second and the player can be killed in it, so that case
    // fails here with its own message and not as a puzzling wrong name on the top row.
    ASSERT_NE(play->getMap()->getPlayerSnake(), nullptr) << "the player died within the first second";
    const rankLabel& top = hud->getRows()[0];
    EXPECT_EQ(top.name->getString(), kPlayerName);
    EXPECT_EQ(top.name->getColor(), PlayRank::kOwnRowColor);
    EXPECT_EQ(top.value->getColor(), PlayRank::kOwnRowColor);
    for (size_t i = 1; i < hud->getRows().size(); ++i)
        EXPECT_EQ(hud->getRows()[i].name->getColor(), PlayRank::kNormalColor) << i;
    // 1.5 s of play rounds to two seconds gone.
    harness->advance(0.5f - testsupport::EngineHarness::kFrameDt);
    EXPECT_EQ(hudtest::countdownText(hud), "04:58");
}

// The HUD's texts change all match long (the board every second, the length every frame, the power-up
// counts). Made ready when the match starts, every text they can show draws into the storage their labels
// already have, in the frames after the one that made them as well.
TEST_F(SingleMatchTest, TheHudsChangingTextsDrawIntoTheStorageTheirLabelsHave) {
    SinglePlayScene* play = start(SinglePlayScene::kSingleEndless);
    ASSERT_NE(play, nullptr);
    harness->step();  // the frame's pool lets go of the pictures the start made
    PlayRank* hud = play->getPlayRank();
    // The names a row can show are the robots' names, the player's own and the placeholder, so all
    // of them are tried on every name label.
    std::vector<std::string> names = SingleMap::robotNames();
    ASSERT_FALSE(names.empty());
    names.push_back(kPlayerName);
    names.push_back(PlayRank::kPlaceholder);
    const std::vector<std::string> masses = {"1", "60", "4711", "9999999", "8888888", "1234567"};
    std::vector<std::string> values = masses;
    values.push_back(PlayRank::kPlaceholder);
    const std::vector<std::string> counts = {"0", "1", "12", "999", "808"};
    // Pairs a label with the texts it may show. The lists are held by pointer, so they must
    // outlive this table; all of them are locals of the same test.
    struct Shown {
        engine::Label* label;
        const std::vector<std::string>* texts;
    };
    std::vector<Shown> shown;
    for (const rankLabel& row : hud->getRows()) {
        shown.push_back({row.name, &names});
        shown.push_back({row.value, &values});
    }
    shown.push_back({hud->getLengthLabel(), &masses});
    for (int i = 0; i < ControlBt::kButtons; ++i) shown.push_back({play->getControlBt()->getPropertyBt(i).label, &counts});
    for (const Shown& s : shown) {
        const engine::Texture2D* picture = s.label->getTexture();
        ASSERT_NE(picture, nullptr);
        // The address of the pixels is kept as well as the texture, since a texture object could
        // stay the same while its image is reallocated. Both have to hold for every text, from "1"
        // up to seven digits.
        const uint8_t* storage = picture->image().pixels().data();
        for (const std::string& text : *s.texts) {
            s.label->setString(text);
            EXPECT_EQ(s.label->getTexture(), picture) << text;
            EXPECT_EQ(picture->image().pixels().data(), storage) << text;
        }
    }
}

TEST_F(SingleMatchTest, AnEndlessMatchShowsNoCountdown) {
    SinglePlayScene* play = start(SinglePlayScene::kSingleEndless);
    ASSERT_NE(play, nullptr);
    harness->advance(2.f);
    // Sprites of zero width read as "?", and so does the colon, so five question marks mean that
    // no countdown was ever started.
    EXPECT_EQ(hudtest::countdownText(play->getPlayRank()), "?????");
}

TEST_F(SingleMatchTest, FiveMinutesRunOutIntoThePanelAndBackToTheMenu) {
    SinglePlayScene* play = start(SinglePlayScene::kSingleTimed);
    ASSERT_NE(play, nullptr);
    SingleMap* map = play->getMap();
    PlayRank* hud = play->getPlayRank();
    SingleSnake* player = map->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    player->_addMess(240);
    // Read back after the growth, because the map hands out no player snake once the match is
    // over, and the final mass is compared with this number.
    const int mass = player->_getMess();

    // Only the clock jumps: the world moves by frame time, so the player is still on the field.
    engine::Clock::advanceSeconds(300.4);
    harness->step();
    EXPECT_EQ(hudtest::countdownText(hud), "00:00");
    ASSERT_FALSE(map->isPlayerOut()) << "300.4 s rounds to 300: the last second is still on";

    // Together with the first jump this makes 300.6 s, which rounds to 301 and so passes the 300 s
    // of the match; 300.4 s did not.
    engine::Clock::advanceSeconds(0.2);
    harness->step();
    EXPECT_TRUE(map->isPlayerOut());
    EXPECT_EQ(map->getPlayerSnake(), nullptr);
    EXPECT_EQ(map->getFinalMass(), mass);
    // The end of the match hides the digits altogether instead of leaving 00:00 on the screen.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hud->getDigitSprite(i)->isVisible()) << i;
    EXPECT_EQ(panelOf(play), nullptr) << "the panel waits a second";

    harness->advance(1.f);
    GameOverLayer* panel = panelOf(play);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 1000);
    EXPECT_EQ(panel->getMode(), SinglePlayScene::kSingleTimed);
    const std::vector<std::string> texts = panelTexts(panel);
    EXPECT_TRUE(contains(texts, std::to_string(mass)));
    // The expected share comes from the same rule and best mass the panel uses, so this line
    // checks the mass that was passed on and not the rule itself.
    EXPECT_TRUE(contains(texts, GameOverLayer::percentText(mass, GameOverLayer::kSingleBestMass)));
    // The robots stay on the field under the panel; the player is not among them.
    EXPECT_FALSE(map->getSingleSnake().empty());
    for (const engine::RefPtr<SingleSnake>& snake : map->getSingleSnake()) EXPECT_NE(snake->getUserId(), kPlayerId);

    // Six ticks of one second use up the panel's countdown; the extra step lets the scene change
    // take effect.
    harness->advance(6.f);
    harness->step();
    expectMenu("after the sixth tick");
}

TEST_F(SingleMatchTest, ThePlayersDeathBringsThePanelInEveryMode) {
    for (int mode : {SinglePlayScene::kSingleEndless, SinglePlayScene::kSingleTimed}) {
        SCOPED_TRACE(mode);
        SinglePlayScene* play = start(mode);
        ASSERT_NE(play, nullptr);
        SingleMap* map = play->getMap();
        // A reference to the map's own list: it shrinks when the player is removed, and the later
        // size check reads it again.
        auto& snakes = map->getSingleSnake();
        int index = -1;
        // snakeDie takes a position in the list and not an id, so the player's place is looked up
        // first.
        for (size_t i = 0; i < snakes.size(); ++i)
            if (snakes[i]->getUserId() == kPlayerId) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        map->snakeDie(index);
        EXPECT_TRUE(map->isPlayerOut());
        EXPECT_EQ(map->getFinalMass(), 60);
        // Half of the one-second wait, where the panel must still be missing; the second half
        // brings it.
        harness->advance(0.5f);
        EXPECT_EQ(panelOf(play), nullptr);
        harness->advance(0.5f);
        GameOverLayer* panel = panelOf(play);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getMode(), mode);
        EXPECT_TRUE(contains(panelTexts(panel), "60"));
        // A player who never grew ends with 60, whose share is below the lower limit and is
        // therefore shown as 33%.
        EXPECT_TRUE(contains(panelTexts(panel), "33%"));
        // The world stopped: no robot is spawned into the gap the player left.
        const size_t left = snakes.size();
        // A full second of frames gives the map time to refill its list; the count has to stay at
        // what it was when the panel came up.
        harness->advance(1.f);
        EXPECT_EQ(map->getSingleSnake().size(), left);
    }
}

TEST_F(SingleMatchTest, ThePanelsButtonsLeaveAtOnce) {
    struct Case {
        const char* name;
        size_t item;  // share 0, back 1, replay 2
        int sceneTag;
    };
    const Case cases[] = {{"back", 1, PlayScene::kMenuSceneTag}, {"replay", 2, PlayScene::kMatchSceneTag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SinglePlayScene* play = start(SinglePlayScene::kSingleEndless);
        ASSERT_NE(play, nullptr);
        auto* panel = GameOverLayer::create(SinglePlayScene::kSingleEndless, 300, 2, GameOverLayer::kSingleBestMass);
        // The panel is added by hand, so the buttons can be tried without ending the match first.
        play->addChild(panel, 1000);
        harness->step();
        engine::Node* item = panel->getMenu()->getChildren()[c.item];
        engine::Scene* before = harness->runningScene();
        // An item's position is relative to its menu, while a tap needs world coordinates.
        harness->tap(item->getParent()->convertToWorldSpace(item->getPosition()));
        harness->step();
        // The tag alone would prove nothing for replay, as the old match carries the same one;
        // only a different scene object shows that the button worked.
        ASSERT_NE(harness->runningScene(), before);
        EXPECT_EQ(harness->runningScene()->getTag(), c.sceneTag);
    }
}

TEST_F(SingleMatchTest, ShareWritesTheScreenToShareDotPng) {
    // Chosen before the match starts, so the frames that end up in the saved picture are drawn by
    // this backend.
    ASSERT_TRUE(harness->useBackend("offscreen"));
    SinglePlayScene* play = start(SinglePlayScene::kSingleEndless);
    ASSERT_NE(play, nullptr);
    auto* panel = GameOverLayer::create(SinglePlayScene::kSingleEndless, 300, 2, GameOverLayer::kSingleBestMass);
    play->addChild(panel, 1000);
    harness->step();
    panel->shareMenu(nullptr);
    // The file is looked for after two frames rather than straight after the call.
    harness->step(2);
    const std::string file = harness->writablePath() + GameOverLayer::kShareFile;
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    std::string bytes = engine::FileUtils::getInstance()->getStringFromFile(file);
    engine::Image image;
    // Decoding the bytes shows that the file holds a complete picture and is not merely present;
    // the size is then checked against the full 1280 by 720 screen.
    ASSERT_TRUE(image.initWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(image.height(), 720);
}

TEST_F(SingleMatchTest, TheMainMenuSinglePlayerButtonsStartTheirModes) {
    struct Case {
        const char* name;
        // A pointer to one of UI_Room's getters, so that both cards run through the same steps; it
        // is called on the menu's room layer with the ->* operator.
        engine::MenuItemSprite* (UI_Room::*card)() const;
        int roomType;
    };
    const Case cases[] = {{"endless", &UI_Room::getSingleEndlessItem, SinglePlayScene::kSingleEndless},
                          {"timed", &UI_Room::getSingleLimitItem, SinglePlayScene::kSingleTimed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene* scene = UI_MainMenu::createScene();
        scene->setTag(PlayScene::kMenuSceneTag);
        harness->runScene(scene);
        auto* menu = dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]);
        ASSERT_NE(menu, nullptr);
        engine::MenuItem* card = (menu->getRoomLayer()->*c.card)();
        ASSERT_NE(card, nullptr);
        // The card is its picture, not an empty stand-in.
        EXPECT_GT(card->getContentSize().width, 100.f);
        const engine::Rect box = card->getBoundingBox();
        // The middle of the bounding box is tapped, which hits the card whatever its anchor point
        // is. The box is in the parent's space, so the parent does the conversion.
        harness->tap(card->getParent()->convertToWorldSpace(engine::Vec2(box.midX(), box.midY())));
        harness->step();
        engine::Scene* next = harness->runningScene();
        ASSERT_NE(next, scene);
        // The test tagged only the menu scene; the match tag here has to come from the code behind
        // the card.
        EXPECT_EQ(next->getTag(), PlayScene::kMatchSceneTag);
        ASSERT_EQ(next->getChildrenCount(), 1u);
        auto* play = dynamic_cast<SinglePlayScene*>(next->getChildren()[0]);
        ASSERT_NE(play, nullptr);
        // Both cards lead to the same kind of scene, so the room type is what tells endless from
        // timed.
        EXPECT_EQ(play->getMap()->getRoomType(), c.roomType);
    }
}


TEST_F(SingleMatchTest, AMatchFromTheMainMenuNamesThePlayerEvenWithoutALogin) {
    struct Case {
        const char* name;
        std::string nickname;  // what the client state holds before the card is tapped
        std::string expected;  // the name the player's snake then carries
    };
    const Case cases[] = {{"no login", "", "Player"}, {"a name already given", "Ana", "Ana"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the name set in SetUp, before the menu is built and the card tapped. An empty
        // name stands for a player who never logged in.
        SnakeManager::getInstance()->setNickname(c.nickname);
        engine::Scene* scene = UI_MainMenu::createScene();
        harness->runScene(scene);
        auto* menu = dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]);
        ASSERT_NE(menu, nullptr);
        engine::MenuItem* card = menu->getRoomLayer()->getSingleEndlessItem();
        const engine::Rect box = card->getBoundingBox();
        harness->tap(card->getParent()->convertToWorldSpace(engine::Vec2(box.midX(), box.midY())));
        harness->step();
        auto* play = dynamic_cast<SinglePlayScene*>(harness->runningScene()->getChildren()[0]);
        ASSERT_NE(play, nullptr);
        ASSERT_NE(play->getMap()->getPlayerSnake(), nullptr);
        // An empty nickname has to become "Player" by the time the snake exists, while "Ana" must
        // come through untouched, so the default may not overwrite a name that is already there.
        EXPECT_EQ(play->getMap()->getPlayerSnake()->getNickName(), c.expected);
    }
}

}  // namespace

// Where the main menu comes back: at launch, after a match's game-over panel, after a lost connection, and
// after the background abandons a match; and the Back key's question in a match.
#include <gtest/gtest.h>

#include <functional>

#include "AppDelegate.h"
#include "LobbyFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "game/GameOverLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Starts a real match scene, leaves it by one of several routes, and checks that the running scene
// is then a lone main menu with the tag that belongs to that route. The match's Back key is
// exercised on the same kind of scene. Each route needs a fresh match and a step of the harness
// before the running scene is examined.
class LobbyWiringTest : public lobbytest::LobbyTest {
protected:
    bool runningMenuTagged(int tag) const {
        engine::Scene* scene = harness->runningScene();
        return scene && scene->getTag() == tag && scene->getChildrenCount() == 1 &&
               dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]) != nullptr;
    }
    SinglePlayScene* startMatch() {
        engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
        scene->setTag(PlayScene::kMatchSceneTag);
        harness->runScene(scene);
        return dynamic_cast<SinglePlayScene*>(scene->getChildren()[0]);
    }
};

TEST_F(LobbyWiringTest, TheMenuComesBackEverywhereWithItsTag) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        int tag;
    };
    // Declared ahead of the table because the background case captures it by reference.
    AppDelegate app;
    const Case cases[] = {
        {"game over, back", [this] {
             startMatch();
             GameOverLayer* panel = GameOverLayer::create(SinglePlayScene::kSingleEndless, 500, 1, 2000);
             // The panel must be in the running scene before its back handler is called, as it
             // would be after a real match.
             harness->runningScene()->addChild(panel, 1000);
             panel->backMainMenu(nullptr);
         }, 1},
        {"lost connection", [this] { startMatch()->replaceScene(0.f); }, PlayScene::kLostConnectionMenuTag},
        {"background", [&] {
             startMatch();
             // Both calls are needed in this order: the menu is looked for only once the
             // application has returned to the foreground.
             app.applicationDidEnterBackground();
             app.applicationWillEnterForeground();
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        // Gives the director a frame to carry out the scene change before the running scene is
        // read.
        harness->step();
        EXPECT_TRUE(runningMenuTagged(c.tag));
    }
}

TEST_F(LobbyWiringTest, BackInAMatchAsksOnce) {
    SinglePlayScene* play = startMatch();
    ASSERT_NE(play, nullptr);
    // Two releases with no step between them: the second must find the question already there, or
    // two notices would be counted below.
    harness->releaseKey(engine::KeyCode::Back);
    harness->releaseKey(engine::KeyCode::Back);
    engine::Node* question = play->getChildByTag(PlayScene::kBackDialogTag);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getLocalZOrder(), PlayScene::kBackDialogZ);
    EXPECT_EQ(lobbytest::all<UI_Notice>(play).size(), 1u);
    EXPECT_TRUE(lobbytest::hasText(question, lobbytest::text(57)));
}

}  // namespace

// The game's side of the run summary: its fields describe the match on screen, however that match began.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "EngineHarness.h"
#include "GameLaunch.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Room.h"
#include "platform/PhoneUtils.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "engine/base/RunSummary.h"
#include "engine/scene/Scene.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace {

class GameLaunchTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        EngineTest::SetUp();
        CommStr::removeCommStr();
    }
    void TearDown() override {
        SnakeManager::getInstance()->setNickname("");
        CommStr::removeCommStr();
        EngineTest::TearDown();
    }

    static std::string summaryMode() {
        const auto& fields = engine::RunSummary::getInstance().collect();
        auto found = fields.find("mode");
        if (found == fields.end() || !std::holds_alternative<std::string>(found->second)) return "<none>";
        return std::get<std::string>(found->second);
    }
};

TEST_F(GameLaunchTest, TheSummaryNamesTheModeOfTheMatchOnScreen) {
    struct Case {
        std::string playOption;  // --play, empty when the player starts from the main menu
        int pickedOnMenu;        // the card pressed once the first frame has run, or -1
        std::string expected;
    };
    const Case cases[] = {
        {"", SinglePlayScene::kSingleEndless, "single-endless"},
        {"", SinglePlayScene::kSingleTimed, "single-timed"},
        {"single-endless", SinglePlayScene::kSingleTimed, "single-timed"},  // a later match replaced it
        {"single-timed", -1, "single-timed"},                               // back on the menu afterwards
        {"", -1, ""},                                                       // no match played at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playOption + " then " + std::to_string(c.pickedOnMenu));
        engine::RunSummary::getInstance().clear();
        engine::Scene* menu = UI_MainMenu::createScene();
        menu->setTag(PlayScene::kMenuSceneTag);
        harness->runScene(menu);
        desktop::HostOptions options;
        options.noRender = true;  // a run without a window stays offline on the menu
        options.playMode = c.playOption;
        desktop::GameLaunch launch(options);
        harness->step(2);  // --play starts its match on the first frame
        if (c.pickedOnMenu >= 0) {
            UI_Room::startSingle(c.pickedOnMenu);
            harness->step(2);
        } else if (!c.playOption.empty()) {
            engine::Scene* back = UI_MainMenu::createScene();
            back->setTag(PlayScene::kMenuSceneTag);
            harness->runScene(back);
            harness->step();
        }
        EXPECT_EQ(summaryMode(), c.expected);
    }
}

}  // namespace

namespace {

TEST(GameLaunchSettings, ServerAndPackageOptionsReachTheGame) {
    testsupport::EngineHarness harness;
    {
        desktop::HostOptions options;
        options.serverHost = "10.1.2.3";
        options.serverPort = 4000;
        options.packageFile = "/opt/game/game.apk";
        desktop::GameLaunch launch(options);
        EXPECT_EQ(SnakeManager::getServerHost(), "10.1.2.3");
        EXPECT_EQ(SnakeManager::getServerPort(), 4000);
        char path[256] = {};
        PhoneUtils::getApkPath(path, sizeof path);
        EXPECT_STREQ(path, "/opt/game/game.apk");
    }
    SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
    {
        // No --server: the game's default stays; no --package: the platform names no package. (A run without
        // a window, which starts no server of its own.)
        desktop::HostOptions options;
        options.noRender = true;
        desktop::GameLaunch launch(options);
        EXPECT_EQ(SnakeManager::getServerHost(), "127.0.0.1");
        EXPECT_EQ(SnakeManager::getServerPort(), 21000);
        char path[256] = {'x', '\0'};
        PhoneUtils::getApkPath(path, sizeof path);
        EXPECT_STREQ(path, "");
    }
}

}  // namespace

// The start screen against snake-server on loopback: the server answers the version check from the
// manifest in its data directory, the resource archive it names is fetched from a stock web server (nginx)
// and searched first, and the guest login the server accepts opens the main menu; the credential it issues
// is kept for the next login.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DesktopPlatform.h"
#include "EngineHarness.h"
#include "GameServer.h"
#include "NginxServer.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Start.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "net/AccountCredential.h"
#include "net/SnakeManager.h"
#include "net/SocketNetworkSchedule.h"
#include "platform/PhoneUtils.h"
#include "update/UpdataLayer.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPatienceSeconds = 20.0;

class StartupServerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dataDir = harness->writablePath() + "server-data";
        fs::create_directories(dataDir);
        manager = SnakeManager::getInstance();
        manager->resetSession();
        manager->setUserid(-1);
        scheduleSocketNetworkUpdate(harness->director()->getScheduler());
        // The desktop's credential storage, device data and package version, as in the game.
        desktop::DesktopPlatform::install([] {});
    }
    void TearDown() override {
        manager->resetSession();
        manager->setUserid(-1);
        manager->setEffect(-1);
        desktop::DesktopPlatform::uninstall();
        SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
        if (serverThread.joinable()) {
            server->stop();
            serverThread.join();
        }
        EngineTest::TearDown();
    }
    void startServer() {
        ServerOptions options;
        options.lobbyPort = 0;
        options.roomPort = 0;
        options.bind = "127.0.0.1";
        options.host = "127.0.0.1";
        options.dataDir = dataDir;
        options.logLevel = Log::kError;
        Log::setLevel(Log::kError);
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        serverThread = std::thread([this] { server->run(); });
        SnakeManager::setServerEndpoint("127.0.0.1", server->lobbyPort());
    }
    bool stepUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(kPatienceSeconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            harness->step();
        }
        return true;
    }
    bool onTheMenu() {
        engine::Scene* scene = harness->runningScene();
        return scene && scene->getTag() == UI_MainMenu::kMenuSceneTag;
    }

    std::string dataDir;
    std::unique_ptr<GameServer> server;
    std::thread serverThread;
    SnakeManager* manager = nullptr;
};

TEST_F(StartupServerTest, TheManifestsUpdateIsFetchedAndTheGuestReachesTheMenu) {
    testsupport::TempDir site("snake-site");
    testsupport::TempDir tree("snake-tree");
    fs::create_directories(tree.file("main"));
    fs::copy_file(testsupport::EngineHarness::resourcesPath() + "/start/logo.png", tree.file("main/background.png"));
    const std::string zip = "cd '" + tree.path() + "' && zip -q -r '" + site.file("res-1004.zip") + "' main";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    testsupport::NginxServer web(site.path());
    ASSERT_TRUE(web.start());
    const int sizeKiB = static_cast<int>((fs::file_size(site.file("res-1004.zip")) + 1023) / 1024);
    std::ofstream(dataDir + "/version.json") << "{\"resver\": 1004, \"resurl\": \"" << web.url("res-1004.zip")
                                              << "\", \"ressize\": " << sizeKiB << "}";
    startServer();

    engine::Scene* scene = UI_Start::createScene();
    harness->runScene(scene);
    ASSERT_TRUE(stepUntil([&] { return onTheMenu(); }));
    const std::string updated = harness->writablePath() + std::to_string(PhoneUtils::getApkVersion()) + "/";
    EXPECT_EQ(engine::FileUtils::getInstance()->fullPathForFilename("main/background.png"),
              updated + "main/background.png");
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UpdataLayer::kResVersionKey, 0), 1004);
    ASSERT_EQ(web.accessLog().size(), 1u);
    EXPECT_EQ(web.accessLog()[0].rfind("/res-1004.zip 200 ", 0), 0u) << web.accessLog()[0];

    const int guest = manager->getUserId();
    EXPECT_GT(guest, 0) << "the server made a guest account";
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_Start::kVisitorIdKey, 0), guest);
    EXPECT_FALSE(AccountCredential::load().empty()) << "the credential the server issued is kept";

    // The next start is current: no download, and the same guest logs in again with that credential.
    manager->resetSession();
    manager->setUserid(-1);
    harness->runScene(UI_Start::createScene());
    ASSERT_TRUE(stepUntil([&] { return onTheMenu() && manager->getUserId() > 0; }));
    EXPECT_EQ(manager->getUserId(), guest);
    EXPECT_EQ(web.accessLog().size(), 1u);
}

}  // namespace

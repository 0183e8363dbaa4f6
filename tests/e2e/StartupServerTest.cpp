// The start screen against snake-server on loopback: the server answers the version check from the
// manifest in its data directory, the resource archive it names is fetched from a stock web server (nginx)
// and searched first, and the guest login the server accepts opens the main menu; the credential it issues
// is kept for the next login. And the same against snake-server's own HTTP side: a download it serves is
// cut off by killing it, and the next start resumes it from a new snake-server and loads the tree first.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "DesktopPlatform.h"
#include "EngineHarness.h"
#include "GameServer.h"
#include "NginxServer.h"
#include "ServerFixture.h"
#include "http/HttpFileServer.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Start.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/render/Sprite.h"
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

TEST_F(StartupServerTest, ADownloadCutByKillingSnakeServerIsResumedFromItByTheNextStart) {
    // A replacement background, a directory entry and bulk that takes a while at the capped rate.
    testsupport::TempDir tree("snake-tree");
    fs::create_directories(tree.file("main"));
    fs::create_directories(tree.file("extra"));
    fs::copy_file(testsupport::EngineHarness::resourcesPath() + "/start/logo.png", tree.file("main/background.png"));
    {
        std::mt19937 random(11);
        std::string bulk(3 * 1024 * 1024, '\0');
        for (char& c : bulk) c = static_cast<char>(random());
        std::ofstream(tree.file("bulk.bin"), std::ios::binary) << bulk;
    }
    const std::string updates = dataDir + "/" + HttpFileServer::kUpdateFolder;
    fs::create_directories(updates);
    const std::string archive = updates + "/res-1004.zip";
    const std::string zip = "cd '" + tree.path() + "' && zip -q -r '" + archive + "' main extra bulk.bin";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    const uintmax_t archiveBytes = fs::file_size(archive);
    // Relative to the HTTP root, so that it names whichever port the running server has.
    std::ofstream(dataDir + "/version.json") << "{\"resver\": 1004, \"resurl\": \"update/res-1004.zip\", \"ressize\": "
                                              << (archiveBytes + 1023) / 1024 << "}";
    const std::string log = dataDir + "/../server.log";
    const std::vector<std::string> common{"--lobby-port", "0", "--room-port", "0", "--http-port", "0", "--bind",
                                          "127.0.0.1", "--data-dir", dataDir, "--log-level", "info"};
    auto withArgs = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = common;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const std::string partial =
        harness->writablePath() + std::to_string(PhoneUtils::getApkVersion()) + "/" + UpdataLayer::kZipFileName;

    {
        servertest::ServerProcess slow(withArgs({"--http-rate-kib", "256"}), log);
        ASSERT_TRUE(slow.started());
        ASSERT_NE(slow.httpPort(), 0);
        SnakeManager::setServerEndpoint("127.0.0.1", slow.lobbyPort());
        harness->runScene(UI_Start::createScene());
        ASSERT_TRUE(stepUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 300000; }));
        slow.signalAndWait(SIGKILL);
        ASSERT_TRUE(stepUntil([&] { return harness->logContains("onError errorCode =2"); }));
    }
    ASSERT_TRUE(fs::exists(partial)) << "a failed transfer keeps its part";
    const uintmax_t kept = fs::file_size(partial);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, archiveBytes);
    EXPECT_FALSE(onTheMenu());

    // The program ends (its start screen leaves the stage) and the next start runs against a new
    // snake-server on other ports over the same data.
    harness->runScene(engine::Scene::create());
    harness->step();
    manager->resetSession();
    manager->setUserid(-1);
    harness->clearLog();
    servertest::ServerProcess fast(common, log);
    ASSERT_TRUE(fast.started());
    SnakeManager::setServerEndpoint("127.0.0.1", fast.lobbyPort());
    harness->runScene(UI_Start::createScene());
    ASSERT_TRUE(stepUntil([&] { return onTheMenu() && manager->getUserId() > 0; }));
    EXPECT_TRUE(harness->logContains("end uncompressing"));
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UpdataLayer::kResVersionKey, 0), 1004);
    EXPECT_FALSE(fs::exists(partial)) << "the archive goes once it is unpacked";

    // The second server answered one request for the archive: the rest of it, from where the part ended.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string resumed = "http: GET /update/res-1004.zip 206 bytes=" + std::to_string(kept) + "-";
    EXPECT_NE(text.str().find(resumed), std::string::npos) << text.str();

    const std::string updated = harness->writablePath() + std::to_string(PhoneUtils::getApkVersion()) + "/";
    EXPECT_TRUE(fs::is_directory(updated + "extra"));
    auto bytesOf = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(bytesOf(updated + "bulk.bin") == bytesOf(tree.file("bulk.bin"))) << "the resumed archive is whole";
    auto* files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getSearchPaths().front(), updated);
    EXPECT_EQ(files->fullPathForFilename("main/background.png"), updated + "main/background.png");
    engine::Sprite* background = engine::Sprite::create("main/background.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getContentSize(), engine::Size(760, 300)) << "the updated picture, not the built-in one";

    // The menu fetches the guest's drawn portrait from the same server and keeps it.
    const std::string portraitUrl = manager->getPortraitUrl();
    EXPECT_EQ(portraitUrl, "http://127.0.0.1:" + std::to_string(fast.httpPort()) + "/portrait/" +
                               std::to_string(manager->getUserId()) + ".png");
    const std::string cached = harness->writablePath() + "wechatHeadImg.jpg";
    EXPECT_TRUE(stepUntil([&] { return fs::exists(cached) && fs::file_size(cached) > 0; }));
    EXPECT_TRUE(bytesOf(cached) == bytesOf(dataDir + "/portrait/" + std::to_string(manager->getUserId()) + ".png"));
    EXPECT_EQ(fast.signalAndWait(SIGTERM), 0);
}

}  // namespace

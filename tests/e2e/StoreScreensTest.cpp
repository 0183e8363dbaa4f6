// The lobby's store and standing screens against snake-server on loopback, through the bar's own
// buttons: a match earns gold, the shop opens on the server's player record, a skin bought with that gold
// (the gold lowered once the server confirms, on the server too) is worn (the menu's avatar turns to it),
// the rank board lists the player after a recorded match, a nickname changed on the profile reaches the bar
// and the board, and the next online match shows the skin and the name on the player's snake. A trail
// rented for a few seconds (the data directory's own catalogue says so) is on the snake while it runs and
// off it, and out of the shop, once it has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <future>
#include <thread>

#include "EngineHarness.h"
#include "GameServer.h"
#include "lobby/ShopCatalogue.h"
#include "room/RoomServer.h"
#include "UI/UI_AlterPlayer.h"
#include "UI/UI_Button.h"
#include "UI/UI_Head.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Rank.h"
#include "UI/UI_Shop.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/EditBox.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"
#include "net/SnakeManager.h"
#include "net/SocketNetwork.h"
#include "store/SqliteStore.h"

#include <asio/post.hpp>

namespace {

constexpr double kPatienceSeconds = 10.0;

class StoreScreensTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        options.lobbyPort = 0;
        options.roomPort = 0;
        options.bind = "127.0.0.1";
        options.host = "127.0.0.1";
        options.dataDir = harness->writablePath() + "/server-data";
        options.logLevel = Log::kError;
        options.gearCount = 0;  // no chance death on the way to the wall
        Log::setLevel(Log::kError);
        manager = SnakeManager::getInstance();
        manager->resetSession();
        manager->setUserid(-1);
        manager->setNickname("");
        manager->setPortraitUrl("");
        manager->setSkinID(0);
        manager->setAccountType(0);
        manager->setMoney(0);
        manager->setEffect(-1);
    }
    // The server with the test's options, in this process.
    void startServer() {
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        serverThread = std::thread([this] { server->run(); });
        SnakeManager::setServerEndpoint("127.0.0.1", server->lobbyPort());
    }
    void TearDown() override {
        manager->unregMsgHandler(1);
        manager->resetSession();
        pump([] { return false; }, 0.02);
        SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
        if (server && serverThread.joinable()) {
            server->stop();
            serverThread.join();
        }
        EngineTest::TearDown();
    }
    // Frames of the game (and the network's drain) until done() or the patience runs out.
    bool pump(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            SocketNetwork::sharedNetwork()->update(0.f);
            harness->step();
        }
        return true;
    }
    void onServer(const std::function<void(GameServer&)>& fn) {
        std::promise<void> done;
        asio::post(server->io(), [&] {
            fn(*server);
            done.set_value();
        });
        done.get_future().wait();
    }
    // What the start screen does: log in and take the player's values from the answer.
    void logIn() {
        bool loggedIn = false;
        manager->regMsgHandler(1, [&](unsigned short, google::protobuf::Message* m) {
            if (auto* rsp = dynamic_cast<Snake::RspPresence*>(m)) {
                manager->setUserid(rsp->player().userid());
                manager->setNickname(rsp->player().nickname());
                manager->setMoney(rsp->player().money());
                manager->setSkinID(rsp->player().curskin());
                manager->setEffect(rsp->player().curvision());
                loggedIn = true;
            }
        });
        ASSERT_TRUE(manager->connectServer());
        ASSERT_TRUE(pump([&] { return manager->getWebsocketConnected(); }));
        manager->requestPresenceGame("");
        ASSERT_TRUE(pump([&] { return loggedIn; }));
        manager->unregMsgHandler(1);
    }
    template <class T>
    T* screen(int tag) {
        engine::Scene* scene = harness->runningScene();
        if (!scene || scene->getTag() != tag || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()[0]);
    }
    // Into an endless room and born at (x, y): the own snake's BroadEnterRoom. The room's handlers go when
    // it returns.
    Snake::BroadEnterRoom enterMatch(std::function<sim::Vec2(const Snake::RoomInit&)> bornAt = nullptr) {
        Snake::BroadEnterRoom entered;
        Snake::RoomInit init;
        bool inRoom = false, sawEntry = false;
        const int32_t me = manager->getUserId();
        manager->regMsgHandler(3, [&](unsigned short, google::protobuf::Message* m) {
            if (auto* room = dynamic_cast<Snake::RoomInit*>(m)) {
                manager->setRoom(room->roomid(), room->roomtype());
                init = *room;
                inRoom = true;
            }
        });
        manager->regMsgHandler(4, [&](unsigned short, google::protobuf::Message* m) {
            auto* e = dynamic_cast<Snake::BroadEnterRoom*>(m);
            if (e && e->snake().userid() == me) {
                entered = *e;
                sawEntry = true;
            }
        });
        manager->setRoom(-1, 0);
        manager->requestEnterRoom(0);
        EXPECT_TRUE(pump([&] { return inRoom; })) << "no room";
        const sim::Vec2 at = bornAt ? bornAt(init) : sim::Vec2{1600.f, 1600.f};
        manager->requestBornPoint(at.x, at.y);
        EXPECT_TRUE(pump([&] { return sawEntry; })) << "the snake never entered";
        manager->unregMsgHandler(3);
        manager->unregMsgHandler(4);
        return entered;
    }
    // The main menu, which closes the match connection (the server takes the snake off).
    UI_MainMenu* showMenu() {
        engine::Scene* menuScene = UI_MainMenu::createScene();
        menuScene->setTag(UI_MainMenu::kMenuSceneTag);
        harness->runScene(menuScene);
        harness->step();
        return dynamic_cast<UI_MainMenu*>(menuScene->getChildren()[0]);
    }
    // The bar's shop button, then the shop once the server's record built it.
    UI_Shop* openShop(UI_Button* bar) {
        bar->shopButton(nullptr);
        EXPECT_TRUE(pump([&] { return screen<UI_Shop>(UI_Shop::kSceneTag) != nullptr; })) << "no shop";
        return screen<UI_Shop>(UI_Shop::kSceneTag);
    }
    int serverGold(int32_t userId) {
        int gold = -1;
        onServer([&](GameServer& g) {
            if (auto account = g.store().loadAccount(userId)) gold = account->gold;
        });
        return gold;
    }

    ServerOptions options;
    std::unique_ptr<GameServer> server;
    std::thread serverThread;
    SnakeManager* manager = nullptr;
};

TEST_F(StoreScreensTest, BuyAndWearASkinWithGoldEarnedInAMatchSeeTheBoardAndRenameThroughTheServer) {
    // Too little to buy any priced skin of the game's catalogue (the cheapest costs 200) before a match.
    options.startingGold = 195;
    startServer();
    logIn();
    const int32_t me = manager->getUserId();
    ASSERT_GT(me, 0);
    const int startingGold = manager->getMoney();
    ASSERT_EQ(startingGold, 195);

    // A match: born by the field's left edge and steered into it. Its end earns gold, which the server
    // stores and tells the game.
    enterMatch([&](const Snake::RoomInit& init) {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        onServer([&](GameServer& g) { g.roomServer().findRoom(init.roomid())->world().bornBand(minX, minY, maxX, maxY); });
        return sim::Vec2{minX + 5, (minY + maxY) / 2};
    });
    manager->requestControl(static_cast<float>(M_PI), false);
    ASSERT_TRUE(pump([&] { return manager->getMoney() > startingGold; })) << "the match earned nothing";
    const int earned = manager->getMoney() - startingGold;
    EXPECT_EQ(serverGold(me), startingGold + earned);

    UI_Button* bar = showMenu()->getButtonBar();
    engine::Scene* menuScene = harness->runningScene();
    // The shop, on the server's player record: a skin the earned gold pays for.
    UI_Shop* shop = openShop(bar);
    ASSERT_NE(shop, nullptr);
    int skin = -1;
    int price = 0;
    for (const shopSave& s : shop->getSkins()) {
        if (s.state == UI_Shop::kNotOwned && s.price > startingGold && s.price <= startingGold + earned) {
            skin = s.id;
            price = s.price;
            break;
        }
    }
    ASSERT_GE(skin, 0) << "a skin that only the match's gold pays for";
    shop->isSkinBuy(skin);
    shop->skinBuy();
    ASSERT_TRUE(pump([&] { return shop->isOnstage(skin); }));
    EXPECT_EQ(manager->getMoney(), startingGold + earned - price);
    EXPECT_EQ(serverGold(me), startingGold + earned - price) << "the server took the same price, once";

    shop->isSkinBuy(skin);  // owned now: worn
    ASSERT_TRUE(pump([&] { return manager->getSkinID() == skin; }));
    EXPECT_EQ(serverGold(me), startingGold + earned - price);
    harness->director()->popScene();
    harness->step();
    ASSERT_EQ(harness->runningScene(), menuScene);
    auto* face = dynamic_cast<engine::Sprite*>(bar->getHeadButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTexture(),
              engine::TextureCache::getInstance().addImage("account/" + std::to_string(skin) + ".png"))
        << "the menu's avatar shows the worn skin";

    // The board after a match.
    onServer([&](GameServer& g) {
        MatchResult result;
        result.userId = me;
        result.roomType = 0;
        result.mass = 1234;
        result.kills = 3;
        result.day = "2026-12-30";
        ASSERT_TRUE(g.store().recordMatch(result));
    });
    bar->rankButton(nullptr);
    ASSERT_TRUE(pump([&] { return screen<UI_Rank>(UI_Rank::kSceneTag) != nullptr; }));
    UI_Rank* board = screen<UI_Rank>(UI_Rank::kSceneTag);
    ASSERT_FALSE(board->getList(0).empty());
    EXPECT_EQ(board->getList(0)[0].userid, me);
    EXPECT_EQ(board->getList(0)[0].data, 1234.f);
    harness->director()->popScene();
    harness->step();

    // A new nickname on the profile, confirmed by the server, reaches the bar and the board.
    bar->headButton(nullptr);
    ASSERT_TRUE(pump([&] { return screen<UI_Head>(UI_Head::kSceneTag) != nullptr; }));
    UI_Head* profile = screen<UI_Head>(UI_Head::kSceneTag);
    EXPECT_EQ(profile->getNickname(), manager->getNickName());
    profile->changeAccountBt(nullptr);
    harness->step();
    std::vector<UI_AlterPlayer*> panels;
    for (engine::Node* child : profile->getChildren())
        if (auto* panel = dynamic_cast<UI_AlterPlayer*>(child)) panels.push_back(panel);
    ASSERT_EQ(panels.size(), 1u);
    panels[0]->getNicknameBox()->setText("Ada_7");
    panels[0]->chengeData(nullptr);
    ASSERT_TRUE(pump([&] { return manager->getNickName() == "Ada_7"; }));
    EXPECT_EQ(bar->getNickNameLabel()->getString(), "Ada_7");
    panels[0]->getNicknameBox()->setText("bad\tname");
    panels[0]->chengeData(nullptr);
    pump([] { return false; }, 0.3);
    EXPECT_EQ(manager->getNickName(), "Ada_7") << "a refused name changes nothing";
    harness->director()->popScene();
    harness->step();

    bar->rankButton(nullptr);
    ASSERT_TRUE(pump([&] { return screen<UI_Rank>(UI_Rank::kSceneTag) != nullptr; }));
    board = screen<UI_Rank>(UI_Rank::kSceneTag);
    ASSERT_FALSE(board->getList(0).empty());
    EXPECT_EQ(board->getList(0)[0].name, "Ada_7");

    // The next online match: the snake wears the skin and carries the new name above it.
    harness->runScene(engine::Scene::create());
    const Snake::BroadEnterRoom entered = enterMatch();
    EXPECT_EQ(entered.snake().skin(), skin);
    EXPECT_EQ(entered.player().nickname(), "Ada_7");
}

TEST_F(StoreScreensTest, ATrailRentedForSecondsIsOffTheSnakeAndOutOfTheShopOnceItEnds) {
    // The server's own catalogue: the game's, but the first trail is rented for three seconds.
    constexpr int kRentedTrail = 500;
    const std::string own = options.dataDir + "/" + ShopCatalogue::kDataSubdirectory;
    for (const char* file : {ShopCatalogue::kSkinFile, ShopCatalogue::kEffectFile}) {
        std::filesystem::create_directories(std::filesystem::path(own + "/" + file).parent_path());
        std::filesystem::copy_file(std::string(SNAKE_SOURCE_DIR) + "/Resources/" + file, own + "/" + file);
    }
    {
        std::ifstream in(own + "/" + ShopCatalogue::kEffectFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string catalogue = text.str();
        const size_t term = catalogue.find("\"7 days\"");
        ASSERT_NE(term, std::string::npos);
        ASSERT_LT(catalogue.find("\"id\": " + std::to_string(kRentedTrail)), term) << "the first term is the trail's";
        catalogue.replace(term, 8, "\"3 seconds\"");
        std::ofstream(own + "/" + ShopCatalogue::kEffectFile, std::ios::trunc) << catalogue;
    }
    startServer();
    logIn();
    const int32_t me = manager->getUserId();
    UI_Button* bar = showMenu()->getButtonBar();

    UI_Shop* shop = openShop(bar);
    ASSERT_NE(shop, nullptr);
    shop->effectCallback(nullptr);
    ASSERT_FALSE(shop->isOnstage(kRentedTrail));
    shop->isSkinBuy(kRentedTrail);
    shop->skinBuy();
    ASSERT_TRUE(pump([&] { return shop->isOnstage(kRentedTrail); }));
    shop->isSkinBuy(kRentedTrail);  // owned: worn
    ASSERT_TRUE(pump([&] { return manager->getEffect() == kRentedTrail; }));
    harness->director()->popScene();
    harness->step();
    // Reopened, the shop counts the rental down from its end, in seconds since the epoch.
    shop = openShop(bar);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->getLeftTimes().size(), 1u);
    const int64_t end = shop->getLeftTimes()[0].exceedTime;
    const int64_t now = std::time(nullptr);
    EXPECT_GE(end, now - 1);
    EXPECT_LE(end, now + 3);
    EXPECT_EQ(shop->getCurEffect(), kRentedTrail);
    harness->director()->popScene();
    harness->step();

    // While it runs, the snake has the trail.
    Snake::BroadEnterRoom entered = enterMatch();
    EXPECT_TRUE(entered.snake().has_vision_status());
    EXPECT_EQ(entered.snake().vision_status(), kRentedTrail);
    bar = showMenu()->getButtonBar();

    // Past its end (the server counts milliseconds, the shop whole seconds): no longer owned or worn.
    ASSERT_TRUE(pump([&] { return std::time(nullptr) > end + 1; }, 10.0));
    shop = openShop(bar);
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->isOnstage(kRentedTrail));
    EXPECT_EQ(shop->getCurEffect(), -1) << "no trail worn";
    EXPECT_TRUE(shop->getLeftTimes().empty());
    harness->director()->popScene();
    harness->step();
    // The next snake goes without it, in the default skin.
    entered = enterMatch();
    EXPECT_FALSE(entered.snake().has_vision_status());
    EXPECT_EQ(entered.player().curvision(), 0);
    EXPECT_EQ(entered.snake().skin(), 0);
    EXPECT_EQ(entered.snake().userid(), me);
}

}  // namespace

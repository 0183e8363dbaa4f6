// The lobby's store and standing screens against snake-server on loopback, through the bar's own
// buttons: the shop opens on the server's player record, a skin is bought (the gold lowered once the
// server confirms, on the server too) and worn (the menu's avatar turns to it), the rank board lists the
// player after a recorded match, a nickname changed on the profile reaches the bar and the board, and the
// next online match shows the skin and the name on the player's snake.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "EngineHarness.h"
#include "GameServer.h"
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
        ServerOptions options;
        options.lobbyPort = 0;
        options.roomPort = 0;
        options.bind = "127.0.0.1";
        options.host = "127.0.0.1";
        options.dataDir = harness->writablePath() + "/server-data";
        options.logLevel = Log::kError;
        Log::setLevel(Log::kError);
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        serverThread = std::thread([this] { server->run(); });
        manager = SnakeManager::getInstance();
        manager->resetSession();
        manager->setUserid(-1);
        manager->setNickname("");
        manager->setPortraitUrl("");
        manager->setSkinID(0);
        manager->setAccountType(0);
        SnakeManager::setServerEndpoint("127.0.0.1", server->lobbyPort());
    }
    void TearDown() override {
        manager->unregMsgHandler(1);
        manager->resetSession();
        pump([] { return false; }, 0.02);
        SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
        if (serverThread.joinable()) {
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
    int serverGold(int32_t userId) {
        int gold = -1;
        onServer([&](GameServer& g) {
            if (auto account = g.store().loadAccount(userId)) gold = account->gold;
        });
        return gold;
    }

    std::unique_ptr<GameServer> server;
    std::thread serverThread;
    SnakeManager* manager = nullptr;
};

TEST_F(StoreScreensTest, BuyAndWearASkinSeeTheBoardAndRenameThroughTheServer) {
    logIn();
    const int32_t me = manager->getUserId();
    ASSERT_GT(me, 0);
    const int startingGold = manager->getMoney();
    engine::Scene* menuScene = UI_MainMenu::createScene();
    menuScene->setTag(UI_MainMenu::kMenuSceneTag);
    harness->runScene(menuScene);
    UI_Button* bar = dynamic_cast<UI_MainMenu*>(menuScene->getChildren()[0])->getButtonBar();

    // The shop, on the server's player record.
    bar->shopButton(nullptr);
    ASSERT_TRUE(pump([&] { return screen<UI_Shop>(UI_Shop::kSceneTag) != nullptr; }));
    UI_Shop* shop = screen<UI_Shop>(UI_Shop::kSceneTag);
    int skin = -1;
    int price = 0;
    for (const shopSave& s : shop->getSkins()) {
        if (s.state == UI_Shop::kNotOwned && s.price > 0 && s.price <= startingGold) {
            skin = s.id;
            price = s.price;
            break;
        }
    }
    ASSERT_GE(skin, 0) << "a skin the new player can afford";
    shop->isSkinBuy(skin);
    shop->skinBuy();
    ASSERT_TRUE(pump([&] { return shop->isOnstage(skin); }));
    EXPECT_EQ(manager->getMoney(), startingGold - price);
    EXPECT_EQ(serverGold(me), startingGold - price) << "the server took the same price, once";

    shop->isSkinBuy(skin);  // owned now: worn
    ASSERT_TRUE(pump([&] { return manager->getSkinID() == skin; }));
    EXPECT_EQ(serverGold(me), startingGold - price);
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
    bool inRoom = false;
    Snake::BroadEnterRoom entered;
    bool sawEntry = false;
    manager->regMsgHandler(3, [&](unsigned short, google::protobuf::Message* m) {
        if (auto* room = dynamic_cast<Snake::RoomInit*>(m)) {
            manager->setRoom(room->roomid(), room->roomtype());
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
    ASSERT_TRUE(pump([&] { return inRoom; }));
    manager->requestBornPoint(1600.f, 1600.f);
    ASSERT_TRUE(pump([&] { return sawEntry; }));
    EXPECT_EQ(entered.snake().skin(), skin);
    EXPECT_EQ(entered.player().nickname(), "Ada_7");
    manager->unregMsgHandler(3);
    manager->unregMsgHandler(4);
}

}  // namespace

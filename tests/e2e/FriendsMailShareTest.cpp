// Two players against snake-server on loopback: the game's client manager (player B) and the server
// tests' plain client of the game's frames (player A). B adds A by the masked id A's code carries, A
// agrees, and each sees the other online; A invites B from its sport waiting room and B's acceptance
// (the invitation notice's yes) puts both in that room; B's welcome mail of 50 gold taken twice at once
// raises the gold by 50 once; share coins past the daily cap are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "CommandId.h"
#include "EngineHarness.h"
#include "GameServer.h"
#include "ServerFixture.h"
#include "TestClient.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Sport_Wait.h"
#include "UI/UI_Start.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "net/SnakeManager.h"
#include "net/SocketNetwork.h"
#include "store/SqliteStore.h"

#include <asio/post.hpp>

namespace {

constexpr double kPatienceSeconds = 10.0;
constexpr int kCoinsPerDay = 2;
constexpr int kWelcomeGold = 50;
constexpr unsigned short kRspPresence = 1;
constexpr unsigned short kRspAlterUserData = 20;
constexpr unsigned short kReqFriendOper = 31;
constexpr unsigned short kAddCoin = 47;

class FriendsMailShareTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ServerOptions options = servertest::testOptions(harness->writablePath());
        options.shareCoinsPerDay = kCoinsPerDay;
        options.welcomeGold = kWelcomeGold;
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        serverThread = std::thread([this] { server->run(); });
        manager = SnakeManager::getInstance();
        manager->resetSession();
        manager->setUserid(-1);
        manager->getFriends().clear();
        manager->getRequests().clear();
        manager->getAllMail().clear();
        SnakeManager::setServerEndpoint("127.0.0.1", server->lobbyPort());
    }
    void TearDown() override {
        manager->unregMsgHandler(kRspPresence);
        manager->unregMsgHandler(kRspAlterUserData);
        manager->resetSession();
        pump([] { return false; }, 0.02);
        SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
        server->stop();
        serverThread.join();
        EngineTest::TearDown();
    }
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
    int serverGold(int32_t userId) {
        std::promise<int> gold;
        asio::post(server->io(), [&] {
            const auto account = server->store().loadAccount(userId);
            gold.set_value(account ? account->gold : -1);
        });
        return gold.get_future().get();
    }
    // What the start screen does with the login answer: the player's values, mails and friends.
    void logInB() {
        bool loggedIn = false;
        manager->regMsgHandler(kRspPresence, [&](unsigned short, google::protobuf::Message* m) {
            if (auto* rsp = dynamic_cast<Snake::RspPresence*>(m)) {
                UI_Start::storePresence(*rsp);
                loggedIn = true;
            }
        });
        ASSERT_TRUE(manager->connectServer());
        ASSERT_TRUE(pump([&] { return manager->getWebsocketConnected(); }));
        manager->requestPresenceGame("");
        ASSERT_TRUE(pump([&] { return loggedIn; }));
        manager->unregMsgHandler(kRspPresence);
    }
    // The next friend list entry A is sent.
    Snake::objFriend nextEntryOfA() {
        servertest::Received r;
        if (!a.waitFor(Cmd::RspFridList, r) || r.as<Snake::RspFridList>()->frid_size() != 1) {
            ADD_FAILURE() << "no list of one entry";
            return {};
        }
        return r.as<Snake::RspFridList>()->frid(0);
    }
    friendmsg* friendOfB(int32_t id) {
        for (auto& f : manager->getFriends())
            if (f->friendid == id) return f.get();
        return nullptr;
    }

    std::unique_ptr<GameServer> server;
    std::thread serverThread;
    SnakeManager* manager = nullptr;
    servertest::TestClient a;
    servertest::Guest guestA;
};

TEST_F(FriendsMailShareTest, FriendsByCodeAnInvitationIntoSportGoldTakenOnceAndTheShareCap) {
    ASSERT_TRUE(a.connect(server->lobbyPort()));
    ASSERT_TRUE(servertest::loginGuest(a, guestA));
    logInB();
    const int32_t b = manager->getUserId();
    ASSERT_GT(b, 0);

    // B reads A's code (the add-friend payload carries A's masked id) and asks; A agrees.
    const int maskedA = guestA.userId ^ manager->getFriendIdMask();
    Snake::ReqFriendOper add;
    add.set_userid(b);
    add.set_friendid(maskedA ^ manager->getFriendIdMask());
    add.set_opt(Snake::OPT_ADD);
    ASSERT_TRUE(manager->sendRequest(kReqFriendOper, add));
    const Snake::objFriend request = nextEntryOfA();
    EXPECT_EQ(request.friendid(), b);
    EXPECT_EQ(request.status(), Snake::STATUS_IN);

    Snake::ReqFriendOper agree;
    agree.set_userid(guestA.userId);
    agree.set_friendid(b);
    agree.set_opt(Snake::OPT_AGREE);
    ASSERT_TRUE(a.send(kReqFriendOper, agree));
    ASSERT_TRUE(pump([&] { return friendOfB(guestA.userId) != nullptr; }));
    EXPECT_TRUE(friendOfB(guestA.userId)->online) << "B sees A online";
    const Snake::objFriend ofB = nextEntryOfA();
    EXPECT_EQ(ofB.status(), Snake::STATUS_BOTH);
    EXPECT_TRUE(ofB.online()) << "A sees B online";

    // A invites B from its waiting room; B, on the main menu, says yes to the notice.
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(UI_MainMenu::kMenuSceneTag);
    harness->runScene(menu);
    Snake::ReqEnterRoom sport;
    sport.set_userid(guestA.userId);
    sport.set_roomtype(2);
    ASSERT_TRUE(a.send(Cmd::ReqEnterRoom, sport));
    servertest::Received r;
    ASSERT_TRUE(a.waitFor(Cmd::BroadWaitUser, r));
    const int32_t room = r.as<Snake::BroadWaitUser>()->roomid();
    Snake::ReqInviteFrid invite;
    invite.set_userid(guestA.userId);
    invite.set_friendid(b);
    invite.set_roomid(room);
    invite.set_status(Snake::ReqInvOut);
    ASSERT_TRUE(a.send(Cmd::ReqInviteFrid, invite));
    UI_Notice* notice = nullptr;
    ASSERT_TRUE(pump([&] {
        for (engine::Node* child : harness->runningScene()->getChildren())
            if ((notice = dynamic_cast<UI_Notice*>(child))) return true;
        return false;
    })) << "the invitation notice";
    EXPECT_EQ(manager->getRoomId(), room);
    notice->yesSportButton(nullptr, guestA.userId);
    UI_Sport_Wait* waiting = nullptr;
    ASSERT_TRUE(pump([&] {
        engine::Scene* scene = harness->runningScene();
        if (!scene || scene->getTag() != UI_Notice::kSportSceneTag || scene->getChildren().empty()) return false;
        waiting = dynamic_cast<UI_Sport_Wait*>(scene->getChildren()[0]);
        return waiting && waiting->seatOf(guestA.userId) && waiting->seatOf(b);
    })) << "both seated in B's waiting room";
    EXPECT_EQ(waiting->getRoomId(), room);
    ASSERT_TRUE(a.waitFor(Cmd::BroadWaitUser, r));
    EXPECT_EQ(r.as<Snake::BroadWaitUser>()->player(0).userid(), b) << "A sees B arrive in its room";

    // The welcome mail's gold, asked for twice at once.
    ASSERT_EQ(manager->getAllMail().size(), 1u);
    const myMail welcome = *manager->getAllMail()[0];
    EXPECT_EQ(welcome.mailtype, 1);
    EXPECT_FLOAT_EQ(welcome.data, float(kWelcomeGold));
    const int before = serverGold(b);
    std::vector<bool> answers;
    manager->regMsgHandler(kRspAlterUserData, [&](unsigned short, google::protobuf::Message* m) {
        if (auto* rsp = dynamic_cast<Snake::RspAlterUserData*>(m)) answers.push_back(rsp->succ());
    });
    manager->regReqMailStatus({welcome.mailid}, {Snake::Mail_Got});
    manager->regReqMailStatus({welcome.mailid}, {Snake::Mail_Got});
    ASSERT_TRUE(pump([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(serverGold(b), before + kWelcomeGold);

    // Share coins: the day's allowance, then a refusal.
    answers.clear();
    for (int i = 0; i <= kCoinsPerDay; ++i) {
        Snake::AddCoin coin;
        coin.set_userid(b);
        coin.set_coin(1);
        ASSERT_TRUE(manager->sendRequest(kAddCoin, coin));
    }
    ASSERT_TRUE(pump([&] { return answers.size() == kCoinsPerDay + 1u; }));
    std::vector<bool> expected(kCoinsPerDay, true);
    expected.push_back(false);
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(serverGold(b), before + kWelcomeGold + kCoinsPerDay);
}

}  // namespace

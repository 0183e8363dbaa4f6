// Two players against snake-server on loopback: the game (player B, through its own screens) and the
// server tests' plain client of the game's frames (player A). B's friends screen reads A's code, A agrees,
// and each sees the other online; A invites B from its sport waiting room and B's yes on the invitation
// notice puts both in that room; B's welcome mail of 50 gold, collected twice before the server answers,
// raises the gold by 50 once, on the server and on B's screen; the share panel's one-gold rewards stop at
// the daily cap.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "CommandId.h"
#include "EngineHarness.h"
#include "GameServer.h"
#include "ServerFixture.h"
#include "TestClient.h"
#include "UI/UI_Mail.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_ReadMail.h"
#include "UI/UI_Share.h"
#include "UI/UI_Sport_Wait.h"
#include "UI/UI_Start.h"
#include "UI/UI_friend.h"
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
constexpr unsigned short kRspShareAward = 44;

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
        manager->unregMsgHandler(kRspShareAward);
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
    // B's share totals; once they are in, every answer to B's earlier requests has been handled.
    Snake::RspShareAward shareAwardOfB() {
        Snake::RspShareAward totals;
        bool answered = false;
        manager->regMsgHandler(kRspShareAward, [&](unsigned short, google::protobuf::Message* m) {
            if (auto* rsp = dynamic_cast<Snake::RspShareAward*>(m)) {
                totals = *rsp;
                answered = true;
            }
        });
        manager->regReqShareAward();
        EXPECT_TRUE(pump([&] { return answered; }));
        manager->unregMsgHandler(kRspShareAward);
        return totals;
    }
    template <class T>
    T* screenOf(engine::Scene* scene) {
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren()[0]) : nullptr;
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

    // B's friends screen reads A's code: the add-friend link with A's masked id.
    engine::Scene* friendsScene = UI_friend::createScene();
    harness->runScene(friendsScene);
    UI_friend* friends = screenOf<UI_friend>(friendsScene);
    ASSERT_NE(friends, nullptr);
    const std::string codeOfA = std::string(UI_friend::kPayloadPrefix) +
                                std::to_string(guestA.userId ^ manager->getFriendIdMask()) + UI_friend::kPayloadEnd;
    UI_friend::ScanQrcodeCallBack(1, codeOfA.c_str(), nullptr, friends);
    const Snake::objFriend request = nextEntryOfA();
    EXPECT_EQ(request.friendid(), b);
    EXPECT_EQ(request.status(), Snake::STATUS_IN);

    Snake::ReqFriendOper agree;
    agree.set_userid(guestA.userId);
    agree.set_friendid(b);
    agree.set_opt(Snake::OPT_AGREE);
    ASSERT_TRUE(a.send(Cmd::ReqFriendOper, agree));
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

    // Back to the menu; the welcome mail's gold, collected twice before the server answers.
    waiting->CancelCall(nullptr);
    ASSERT_TRUE(pump([&] { return harness->runningScene() && harness->runningScene()->getTag() == UI_MainMenu::kMenuSceneTag; }));
    ASSERT_EQ(manager->getAllMail().size(), 1u);
    EXPECT_EQ(manager->getAllMail()[0]->mailtype, 1);
    EXPECT_FLOAT_EQ(manager->getAllMail()[0]->data, float(kWelcomeGold));
    const int before = serverGold(b);
    const int shownBefore = manager->getMoney();
    engine::Scene* mailScene = UI_Mail::createScene(nullptr);
    harness->runScene(mailScene);
    UI_Mail* mail = screenOf<UI_Mail>(mailScene);
    ASSERT_NE(mail, nullptr);
    mail->mailStatus(0);
    UI_ReadMail* gift = mail->getReadMail();
    ASSERT_NE(gift, nullptr);
    gift->getMoneyButton(nullptr);
    gift->getMoneyButton(nullptr);
    EXPECT_EQ(mail->getPending().size(), 2u) << "both collects are out";
    ASSERT_TRUE(pump([&] { return mail->getPending().empty(); }));
    EXPECT_EQ(serverGold(b), before + kWelcomeGold) << "the server credits the gold once";
    EXPECT_EQ(manager->getMoney(), shownBefore + kWelcomeGold) << "and the game counts it once";
    EXPECT_EQ(manager->getAllMail()[0]->mailstatus, Snake::Mail_Got);

    // The share panel's one-gold rewards: the day's allowance, then refusals.
    harness->runScene(UI_MainMenu::createScene());
    const Snake::RspShareAward totals = shareAwardOfB();
    UI_Share* share = UI_Share::create(&totals);
    ASSERT_NE(share, nullptr);
    harness->runningScene()->addChild(share);
    harness->step();
    for (int i = 0; i <= kCoinsPerDay; ++i) share->reqAddOneCoin();
    ASSERT_TRUE(pump([&] { return share->getTodayGold() == kCoinsPerDay; }));
    const Snake::RspShareAward after = shareAwardOfB();  // the refused one is answered too by now
    EXPECT_EQ(after.todaygold(), kCoinsPerDay);
    EXPECT_EQ(share->getTodayGold(), kCoinsPerDay) << "the refusal added nothing";
    EXPECT_EQ(share->getTotalGold(), kCoinsPerDay);
    EXPECT_EQ(manager->getMoney(), shownBefore + kWelcomeGold + kCoinsPerDay);
    EXPECT_EQ(serverGold(b), before + kWelcomeGold + kCoinsPerDay);
}

}  // namespace

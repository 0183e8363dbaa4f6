// The start screen against a loopback lobby that speaks real frames: logo, warning and loading screen in
// their times, the connect, a version check for every opened connection, the final progress run, the guest
// login at its end, and the login answer that fills the client manager and opens the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LobbyFixture.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Start.h"
#include "engine/bridge/Bridge.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "net/SocketNetworkSchedule.h"
#include "platform/AccountLogin.h"
#include "platform/PhoneUtils.h"
#include "update/PaxAssetsManager.h"
#include "update/UpdataLayer.h"

namespace {

using lobbytest::all;
using lobbytest::text;

// The tests share the base fixture's harness, lobby and manager. Those that need a live connection
// call showStart(), then reachLoading(), and read what the client sent with nextCommand(); the
// others drive the screen directly.
class StartScreenTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // As in the game, the network's drain runs in every frame (the harness starts each test without it).
        scheduleSocketNetworkUpdate(harness->director()->getScheduler());
    }
    // The effect is reset so that the next test starts from -1 and not from the 501 that
    // presence() carries.
    void TearDown() override {
        manager->setEffect(-1);  // the login answers set it; the manager outlives the test
        LobbyTest::TearDown();
    }
    UI_Start* showStart() {
        engine::Scene* scene = UI_Start::createScene();
        harness->runScene(scene);
        // The screen is the scene's first child. The cast gives null for any other node class,
        // which the first test checks before it uses the pointer.
        return dynamic_cast<UI_Start*>(scene->getChildren()[0]);
    }
    // Frames until done() holds, with real time between them for the network thread; bounded.
    bool stepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        // The condition is tested ahead of the deadline, so one that already holds returns true
        // without a sleep or a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The frames carry a time of zero: the network gets its drain while the screen's timed
            // steps stand still, however long the wait takes.
            harness->step(1, 0.f);
        }
        return true;
    }
    // The loading screen and the lobby connection it opens; returns the server's end.
    int reachLoading(UI_Start* start) {
        // Logo and warning take 2 s each, so 4.1 s is 0.1 s past the moment the loading screen
        // appears.
        harness->advance(4.1f);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns int. The caller therefore has to check the returned peer itself,
        // as the tests do with ASSERT_GE.
        EXPECT_NE(start->getChildByTag(UI_Start::kLoadingTag), nullptr);
        const int peer = lobby.acceptOne();
        EXPECT_GE(peer, 0);
        EXPECT_TRUE(stepUntil([&] { return manager->getWebsocketConnected(); }));
        return peer;
    }
    // The next frame of that command; frames of other commands before it are passed over.
    bool nextCommand(int peer, uint16_t cmd, nettest::ReceivedFrame& frame) {
        // The result of stepUntil() is dropped, since it is also true when reading failed. got
        // alone says whether the command was found; on false, frame may hold another command's
        // data.
        bool got = false;
        stepUntil([&] {
            // Giving up after one millisecond lets the client run another frame, which it may need
            // to send the very frame awaited.
            if (!waitReadable(peer, 0.001)) return false;
            // A failed read ends the wait at once with got still false, instead of spinning until
            // the deadline.
            if (!nettest::readFrame(peer, frame)) return true;
            got = frame.header.cmdId == cmd;
            return got;
        });
        return got;
    }
    // Builds a login answer with a player and no mail or friend lists; a test adds the parts it
    // needs. The numbers differ so that a mix-up shows: money 250, skin 3, and curvision 501,
    // which the manager hands back as its effect.
    static Snake::RspPresence presence(int userId, int accountType) {
        Snake::RspPresence answer;
        Snake::Player* player = answer.mutable_player();
        player->set_userid(userId);
        player->set_nickname("Ada");
        player->set_money(250);
        player->set_sex(true);
        player->set_accounttype(accountType);
        player->set_curskin(3);
        player->set_curvision(501);
        return answer;
    }
};

// Time adds up over the calls: 1.9 s, 2.1 s, 3.9 s, 4.1 s. Both changes of picture, at 2 s and at
// 4 s, are thus bracketed by 0.1 s on either side, so rounding in a frame does not matter but a
// shifted change is noticed.
TEST_F(StartScreenTest, LogoThenWarningThenTheLoadingScreenThatConnects) {
    UI_Start* start = showStart();
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start->getChildByTag(UI_Start::kLogoTag), nullptr);
    harness->advance(1.9f);
    EXPECT_NE(start->getChildByTag(UI_Start::kLogoTag), nullptr) << "the logo fades in and out over 2 s";
    harness->advance(0.2f);
    EXPECT_EQ(start->getChildByTag(UI_Start::kLogoTag), nullptr);
    EXPECT_NE(start->getChildByTag(UI_Start::kWarningTag), nullptr);
    harness->advance(1.8f);
    EXPECT_EQ(start->getChildByTag(UI_Start::kLoadingTag), nullptr);
    harness->advance(0.2f);
    EXPECT_EQ(start->getChildByTag(UI_Start::kWarningTag), nullptr);
    engine::Node* loading = start->getChildByTag(UI_Start::kLoadingTag);
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(start->getLabel(), nullptr);
    EXPECT_EQ(start->getLabel()->getString(), "0%");
    ASSERT_NE(start->getFill(), nullptr);
    EXPECT_EQ(start->getFill()->getContentSize(), engine::Size(0, 20));
    EXPECT_EQ(start->getFill()->getName(), UI_Start::kFillName);
    EXPECT_GE(lobby.acceptOne(), 0) << "the loading screen opens the lobby connection";
}

// Both key releases come with no frame stepped in between, so the second one arrives while the
// first notice is still up and must not add another.
TEST_F(StartScreenTest, BackTwiceShowsOneQuitConfirmation) {
    UI_Start* start = showStart();
    harness->releaseKey(engine::KeyCode::Back);
    harness->releaseKey(engine::KeyCode::Back);
    EXPECT_NE(start->getChildByTag(UI_Start::kQuitNoticeTag), nullptr);
    EXPECT_EQ(all<UI_Notice>(start).size(), 1u);
}

// Calls progressBarUpdate() by hand. The label is the whole part of tick * 100 / 15, so tick 1
// gives 6 (6.67) and tick 4 gives 26 (26.67). The bar divides by 15.01 instead, so its last width
// is 15 * 500 / 15.01 = 499.67 and not 500.
TEST_F(StartScreenTest, TheFinalRunCountsToAHundredAndFillsTheBar) {
    UI_Start* start = showStart();
    harness->advance(4.1f);
    engine::Label* label = start->getLabel();
    engine::Scale9Sprite* fill = start->getFill();
    ASSERT_TRUE(label && fill);
    // The last step removes both nodes from the screen, and the test still reads them afterwards.
    // These references keep them alive until the release() calls at the end.
    label->retain();
    fill->retain();
    const char* expected[] = {"6%",  "13%", "20%", "26%", "33%", "40%", "46%", "53%",
                              "60%", "66%", "73%", "80%", "86%", "93%", "100%"};
    for (int tick = 1; tick <= UI_Start::kFinalTicks; ++tick) {
        SCOPED_TRACE(tick);
        start->progressBarUpdate(0.1f);
        EXPECT_EQ(label->getString(), expected[tick - 1]);
        EXPECT_FLOAT_EQ(fill->getContentSize().width, tick * 500.f / 15.01f);
    }
    EXPECT_NEAR(fill->getContentSize().width, 499.7f, 0.05f);
    EXPECT_EQ(start->getLabel(), nullptr) << "the bar and its label go at the end";
    EXPECT_EQ(harness->findByName(UI_Start::kFillName), nullptr) << "removed with the bar background";
    start->progressBarUpdate(0.1f);
    // The counter goes on to 16 although label and bar no longer follow it.
    EXPECT_EQ(start->getTickCount(), 16);
    EXPECT_EQ(label->getString(), "100%") << "steps past the last change nothing";
    label->release();
    fill->release();
}

TEST_F(StartScreenTest, UpToDateAnswerRunsTheFinalRunAndTheGuestLoginReachesTheMenu) {
    engine::KeyValueStore::getInstance()->setIntegerForKey(UI_Start::kVisitorIdKey, 4711);
    UI_Start* start = showStart();
    const int peer = reachLoading(start);
    ASSERT_GE(peer, 0);
    nettest::ReceivedFrame frame;
    Snake::ReqVersion request;
    ASSERT_TRUE(nextCommand(peer, SnakeManager::CmdReqVersion, frame));
    ASSERT_TRUE(request.ParseFromString(frame.payload));
    EXPECT_EQ(request.apkver(), PhoneUtils::kUnknownApkVersion);
    EXPECT_EQ(request.resver(), UpdataLayer::kDefaultResVersion);
    EXPECT_EQ(request.channel(), kChannel);
    EXPECT_EQ(request.platid(), 1);

    Snake::RspVersion answer;
    answer.set_result(UpdataLayer::kUpToDate);
    answer.set_resver(1004);
    ASSERT_TRUE(nettest::sendFrame(peer, UpdataLayer::kRspVersionCommand, answer));
    EXPECT_TRUE(stepUntil([&] { return all<UpdataLayer>(start).empty(); })) << "the layer goes";
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UpdataLayer::kResVersionKey, 0), 1004);
    // Fifteen steps of 0.1 s need 1.5 s; the extra 0.1 s absorbs rounding.
    harness->advance(1.6f);
    EXPECT_EQ(start->getTickCount(), UI_Start::kFinalTicks);

    Snake::ReqPresence login;
    ASSERT_TRUE(nextCommand(peer, SnakeManager::CmdReqPresence, frame));
    ASSERT_TRUE(login.ParseFromString(frame.payload));
    EXPECT_EQ(login.userid(), 4711) << "the guest id stored by an earlier login";
    // has_login3rduid() tells an unset field from an empty one, so a guest login has to leave the
    // field out altogether.
    EXPECT_FALSE(login.has_login3rduid());

    Snake::RspPresence welcome = presence(4711, UI_Start::kGuestAccount);
    welcome.set_password("issued-secret");
    Snake::Mail* mail = welcome.mutable_mail()->add_mail();
    mail->set_mailid(9);
    mail->set_mailtype(1);
    mail->set_mailtitle("Gift");
    mail->set_mailvalue("gold");
    mail->set_mailstatus(0);
    mail->set_data(50);
    ASSERT_TRUE(nettest::sendFrame(peer, UI_Start::kRspPresenceCommand, welcome));
    ASSERT_TRUE(stepUntil([&] {
        engine::Scene* scene = harness->runningScene();
        return scene && scene->getTag() == UI_MainMenu::kMenuSceneTag;
    }));
    EXPECT_NE(dynamic_cast<UI_MainMenu*>(harness->runningScene()->getChildren()[0]), nullptr);
    EXPECT_EQ(manager->getUserId(), 4711);
    EXPECT_EQ(manager->getNickName(), "Ada");
    EXPECT_EQ(manager->getMoney(), 250);
    EXPECT_EQ(manager->getSkinID(), 3);
    EXPECT_EQ(manager->getEffect(), 501);
    ASSERT_EQ(manager->getAllMail().size(), 1u);
    EXPECT_FLOAT_EQ(manager->getAllMail()[0]->data, 50.f);
    EXPECT_FALSE(manager->hasMsgHandler(UI_Start::kRspPresenceCommand)) << "the screen's handler left with it";
}

TEST_F(StartScreenTest, WhereThePlatformHasAnAccountLoginItsResultIsSentInsteadOfTheGuestLogin) {
    auto* bridge = engine::Bridge::getInstance();
    // Plays the platform's part: one resource gives the name of the login class, and any other
    // gives the method name. The two together lead to the method registered next.
    bridge->registerStaticMethod(AccountLogin::kAccountClass, "getResourceString", AccountLogin::kResourceSignature,
                                 [](const engine::BridgeArgs& args) {
                                     const std::string& key = std::get<std::string>(args[0]);
                                     if (key == AccountLogin::kClassNameResource) return engine::BridgeValue("com/x/Login");
                                     return engine::BridgeValue(std::string("start"));
                                 });
    int started = 0;
    bridge->registerStaticMethod("com/x/Login", "start", "()V", [&started](const engine::BridgeArgs&) {
        ++started;
        return engine::BridgeValue();
    });
    UI_Start* start = showStart();
    const int peer = reachLoading(start);
    ASSERT_GE(peer, 0);
    // The run is stepped by hand without a version answer, which shows that its last step alone
    // picks the kind of login.
    for (int tick = 0; tick < UI_Start::kFinalTicks; ++tick) start->progressBarUpdate(0.1f);
    EXPECT_EQ(started, 1) << "the last step starts the account login, not the guest login";
    // The platform's reply arrives as a message with two strings; the second one is what the login
    // request must carry as login3rduid.
    bridge->postMessage(AccountLogin::kLoginMessageId, std::string("0"), std::string("provider-77"));
    nettest::ReceivedFrame frame;
    Snake::ReqPresence login;
    ASSERT_TRUE(nextCommand(peer, SnakeManager::CmdReqPresence, frame));
    ASSERT_TRUE(login.ParseFromString(frame.payload));
    EXPECT_EQ(login.login3rduid(), "provider-77");
}

TEST_F(StartScreenTest, TheLoginAnswerKeepsTheGuestIdOnlyForGuests) {
    struct Case {
        int accountType;
        int storedAfter;
    } cases[] = {{UI_Start::kGuestAccount, 812}, {2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountType);
        // Seeded in each round, because the guest case overwrites the 5 with 812. Account type 2
        // must leave the 5 in place, although the manager takes over the account type in both
        // cases.
        engine::KeyValueStore::getInstance()->setIntegerForKey(UI_Start::kVisitorIdKey, 5);
        UI_Start* start = showStart();
        Snake::RspPresence answer = presence(812, c.accountType);
        start->onRspPresenceGame(UI_Start::kRspPresenceCommand, &answer);
        EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_Start::kVisitorIdKey, 0), c.storedAfter);
        EXPECT_EQ(manager->getAccountType(), c.accountType);
        // A frame lets the scene change asked for by the answer happen before the next round shows
        // a new start screen.
        harness->step();
    }
}

TEST_F(StartScreenTest, AnAnswerWithoutFriendsLeavesTheFriendListsAndOtherMessagesAreIgnored) {
    auto keep = std::make_unique<friendmsg>();
    keep->friendid = 77;
    // This friend must survive an answer that has no friend list in it: a missing list means no
    // change, not an empty list.
    manager->getFriends().push_back(std::move(keep));
    UI_Start* start = showStart();
    Snake::RspVersion wrongType;
    // Both calls use the right command, one with another message type and one with null, so the
    // handler cannot go by the command number alone.
    start->onRspPresenceGame(UI_Start::kRspPresenceCommand, &wrongType);
    start->onRspPresenceGame(UI_Start::kRspPresenceCommand, nullptr);
    harness->step();
    EXPECT_EQ(harness->runningScene()->getChildren()[0], start) << "no menu for a message that is no answer";
    Snake::RspPresence answer = presence(9, 1);
    start->onRspPresenceGame(UI_Start::kRspPresenceCommand, &answer);
    ASSERT_EQ(manager->getFriends().size(), 1u);
    EXPECT_EQ(manager->getFriends()[0]->friendid, 77);
    EXPECT_TRUE(manager->getRequests().empty());
}

TEST_F(StartScreenTest, ASecondOpenEventAddsASecondCheckButOneManager) {
    UI_Start* start = showStart();
    const int peer = reachLoading(start);
    ASSERT_GE(peer, 0);
    // A second open event is dispatched by hand on the same connection, so both version requests
    // arrive at one peer.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kOpenEvent);
    EXPECT_EQ(all<UpdataLayer>(start).size(), 2u);
    nettest::ReceivedFrame frame;
    ASSERT_TRUE(nextCommand(peer, SnakeManager::CmdReqVersion, frame));
    ASSERT_TRUE(nextCommand(peer, SnakeManager::CmdReqVersion, frame)) << "one request per layer";

    // Both are told of a resource update at an address nothing answers: each asks for a manager.
    nettest::LoopbackServer closed(nettest::LoopbackServer::kRefuseConnections);
    Snake::RspVersion answer;
    answer.set_result(UpdataLayer::kNewResources);
    answer.set_url("http://127.0.0.1:" + std::to_string(closed.port()) + "/res.zip");
    answer.set_size(10);
    std::vector<UpdataLayer*> layers = all<UpdataLayer>(start);
    layers[0]->rspVersion(UpdataLayer::kRspVersionCommand, &answer);
    PaxAssetsManager* first = PaxAssetsManager::getInstance();
    ASSERT_NE(first, nullptr);
    layers[1]->rspVersion(UpdataLayer::kRspVersionCommand, &answer);
    EXPECT_EQ(PaxAssetsManager::getInstance(), first) << "the second layer takes the running manager over";
    EXPECT_EQ(first->getDelegate(), layers[1]);
    // The refused download ends as error 2, which the log shows and the label repeats after text
    // 151.
    EXPECT_TRUE(stepUntil([&] { return harness->logContains("onError errorCode =2"); }));
    EXPECT_EQ(start->getLabel()->getString(), text(151) + "2");
}

}  // namespace

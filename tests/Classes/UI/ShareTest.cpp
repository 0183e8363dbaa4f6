// The share panel: its amounts, the link and invitation texts, the sideways link strip, the one-gold reward
// (and everything that is not one), the copy button's bridge call, and the bar that opens the panel, the
// mail screen and the friends screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Mail.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Share.h"
#include "UI/UI_friend.h"
#include "engine/bridge/Bridge.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "msg_snakesgame.pb.h"
#include "platform/PhoneUtils.h"

namespace {

using lobbytest::text;

// Reward answers are dispatched by hand under this id, so these tests need no server. Other
// commands are answered under it too, so the message's own id field tells whether an answer is
// about the reward.
constexpr unsigned short kAlterAnswer = 20;

// Each test starts as user 4242 with 300 gold and a known share page, so links and amounts can be
// compared as literals. A test first shows the bar, then opens the panel by dispatching the answer
// the bar waits for, and reads the results from the panel, the bar and the manager.
class ShareTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        manager->setUserid(4242);
        manager->setMoney(300);
        // The page is static in UI_Share and outlives the test, so TearDown puts the default back
        // for whichever test runs next.
        UI_Share::setSharePage("https://share.example:8443/");
    }
    void TearDown() override {
        UI_Share::setSharePage(UI_Share::kDefaultSharePage);
        LobbyTest::TearDown();
    }
    // Finds the menu layer by position, so it has to be the scene's first child.
    UI_Button* showBar() {
        engine::Scene* scene = UI_MainMenu::createScene();
        scene->setTag(kMenuSceneTag);
        harness->runScene(scene);
        return dynamic_cast<UI_MainMenu*>(scene->getChildren()[0])->getButtonBar();
    }
    // Opens the panel the way a server answer does and then looks for it among the bar's children,
    // so the bar must be showing already. The result is null when no panel was added, and the
    // tests assert on it before going on.
    UI_Share* openPanel(UI_Button* bar, int total, int today) {
        Snake::RspShareAward resp;
        resp.set_totalgold(total);
        resp.set_todaygold(today);
        manager->dispathMsg(UI_Button::kShareAnswerId, &resp);
        UI_Share* panel = nullptr;
        for (engine::Node* child : bar->getChildren())
            if (auto* share = dynamic_cast<UI_Share*>(child)) panel = share;
        return panel;
    }
    // With nullopt the id stays unset in the message, which is a different case from an id that is
    // present but wrong.
    void reward(bool succ, std::optional<int> id) {
        Snake::RspAlterUserData message;
        message.set_succ(succ);
        if (id) message.set_id(*id);
        manager->dispathMsg(kAlterAnswer, &message);
    }
};

TEST_F(ShareTest, TheLinkAndTheInvitationCarryTheOwnIdAndTheMaskedOne) {
    UI_Share* panel = openPanel(showBar(), 0, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getShareLink(), "https://share.example:8443/dizad?appid=6701&uid=4242");
    // The friend id in the last part is the user id XORed with the manager's mask. The expected
    // text computes it instead of spelling it out, so it holds for whatever mask is in use, and a
    // second XOR with the same mask gives 4242 back.
    EXPECT_EQ(panel->getInviteText(),
              "我发现了一款有毒的贪吃蛇游戏，可一起联网对战哦! 邀请你一起来玩!"
              "https://share.example:8443/dizad?appid=6701&uid=4242"
              "复制此条消息文本打开游戏，可自动添加好友哦!"
              "[vellsnake:\\addfriend?fid=" + std::to_string(4242 ^ manager->getFriendIdMask()) + "&]");
    EXPECT_EQ(panel->getLinkLabel()->getString(), panel->getShareLink());
}

TEST_F(ShareTest, AConfirmedRewardAddsOneEverywhere) {
    UI_Button* bar = showBar();
    UI_Share* panel = openPanel(bar, 10, 2);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTotalLabel()->getString(), "10");
    EXPECT_EQ(panel->getTodayLabel()->getString(), "2");
    // One confirmed answer has to move four figures together: the total from 10 to 11, today's
    // from 2 to 3, the manager's gold from 300 to 301, and the bar's own label, which would
    // otherwise go on showing the old amount under the panel.
    reward(true, UI_Share::kAddCoinId);
    EXPECT_EQ(panel->getTotalLabel()->getString(), "11");
    EXPECT_EQ(panel->getTodayLabel()->getString(), "3");
    EXPECT_EQ(manager->getMoney(), 301);
    EXPECT_EQ(bar->getMoneyLabel()->getString(), "301");
}

TEST_F(ShareTest, AnythingButASuccessForTheRewardChangesNothing) {
    UI_Share* panel = openPanel(showBar(), 10, 2);
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* name;
        bool succ;
        std::optional<int> id;
    };
    // Each case departs from the valid reward in one point only: the success flag, the id's value,
    // or the id's presence. All run against the same panel, so a change that slips through in one
    // also fails the cases after it.
    const Case cases[] = {{"refused", false, UI_Share::kAddCoinId},
                          {"another command", true, 30},
                          {"no id", true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reward(c.succ, c.id);
        EXPECT_EQ(panel->getTotalGold(), 10);
        EXPECT_EQ(panel->getTodayGold(), 2);
        EXPECT_EQ(manager->getMoney(), 300);
    }
    // The id is right but the message is of another type, so the handler has to check what it was
    // given before it reads any reward fields.
    Snake::RspShareAward wrongType;
    manager->dispathMsg(kAlterAnswer, &wrongType);
    EXPECT_EQ(panel->getTotalGold(), 10);
}

TEST_F(ShareTest, AfterClosingTheRewardAnswerChangesNothing) {
    UI_Button* bar = showBar();
    UI_Share* panel = openPanel(bar, 10, 2);
    ASSERT_NE(panel, nullptr);
    tapNode(panel->getCloseButton());
    // The frame step comes before the checks so that a removal put off until the frame runs counts
    // as well.
    harness->step();
    EXPECT_TRUE(lobbytest::all<UI_Share>(bar).empty());
    // The panel's handler must go with the panel; one left registered could run against an object
    // that no longer exists.
    EXPECT_FALSE(manager->hasMsgHandler(kAlterAnswer));
    reward(true, UI_Share::kAddCoinId);
    EXPECT_EQ(manager->getMoney(), 300);
}

TEST_F(ShareTest, ALongLinkScrollsSideways) {
    // The page is chosen long enough to make the link wider than the strip, and it must be set
    // before the panel builds its label.
    UI_Share::setSharePage("https://a-rather-long-host-name-for-the-share-page.example:65535");
    UI_Share* panel = openPanel(showBar(), 0, 0);
    ASSERT_NE(panel, nullptr);
    engine::TableView* strip = panel->getLinkTable();
    EXPECT_EQ(strip->getDirection(), engine::TableView::Direction::HORIZONTAL);
    const float min = strip->minContainerOffset().x;
    // If the row fitted, there would be nothing to scroll and the checks below would prove
    // nothing, so the test stops here.
    ASSERT_LT(min, 0.f) << "the row is wider than the strip";
    // The lowest offset is the strip's width of 463 less the row's width, which is the label plus
    // 40. A label 600 wide would give a row of 640 and an offset of -177.
    EXPECT_FLOAT_EQ(-min, panel->getLinkLabel()->getContentSize().width + 40.f - 463.f);
    strip->setContentOffset(engine::Vec2(min, 0.f));
    EXPECT_FLOAT_EQ(strip->getContentOffset().x, min);
}

TEST_F(ShareTest, TheCopyButtonPutsTheInvitationOnTheClipboard) {
    std::vector<std::string> copied;
    // The tap ends in this lambda, which records the text it is handed. It holds copied by
    // reference, so it may be called only while this test's body runs.
    engine::Bridge::getInstance()->registerStaticMethod(
        PhoneUtils::kDeviceHelperClass, "copyToClipboard", PhoneUtils::kStringToVoid,
        [&](const engine::BridgeArgs& args) {
            copied.push_back(std::get<std::string>(args[0]));
            return engine::BridgeValue();
        });
    UI_Share* panel = openPanel(showBar(), 0, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(lobbytest::hasText(panel->getCopyButton(), text(28)));
    EXPECT_TRUE(lobbytest::hasText(panel->getShareButton(), text(29)));
    tapNode(panel->getCopyButton());
    // Comparing the whole list checks the text and also that one tap makes exactly one call.
    EXPECT_EQ(copied, std::vector<std::string>{panel->getInviteText()});
}

TEST_F(ShareTest, TheRewardRequestIsOneCoinForTheOwnAccount) {
    const int peer = connectLobby();
    UI_Share* panel = openPanel(showBar(), 0, 0);
    ASSERT_NE(panel, nullptr);
    panel->reqAddOneCoin();
    nettest::ReceivedFrame frame;
    Snake::AddCoin coin;
    // Other requests may reach the peer before this one, so frames are passed over until the
    // command id fits. A failed read ends the test through the assertion, which keeps the loop
    // from running on.
    do {
        ASSERT_TRUE(nextMessage(peer, frame, coin));
    } while (frame.header.cmdId != UI_Share::kAddCoinId);
    EXPECT_EQ(coin.userid(), 4242);
    EXPECT_EQ(coin.coin(), 1);
}

TEST_F(ShareTest, TheBarsShareButtonAsksFirstAndOpensThePanelOnTheAnswer) {
    const int peer = connectLobby();
    UI_Button* bar = showBar();
    // Reads away whatever the menu sent on opening, until the peer has been quiet for a tenth of a
    // second, so that the next message read is the one the tap causes.
    nettest::ReceivedFrame frame;
    while (waitReadable(peer, 0.1)) nextFrame(peer, frame);
    ASSERT_TRUE(bar->getShareItem()->isVisible());
    tapNode(bar->getShareItem());
    // The wait notice has to be up as soon as the button is tapped, before an answer exists. The
    // same tag is looked up again at the end, when the answer must have taken the notice away.
    auto* wait = dynamic_cast<UI_Notice*>(bar->getChildByTag(UI_Button::kWaitTag));
    ASSERT_NE(wait, nullptr);
    Snake::ReqShareAward req;
    ASSERT_TRUE(nextMessage(peer, frame, req));
    EXPECT_EQ(frame.header.cmdId, 43);
    EXPECT_EQ(req.userid(), 4242);
    UI_Share* panel = openPanel(bar, 5, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), UI_Button::kShareZ);
    EXPECT_EQ(bar->getChildByTag(UI_Button::kWaitTag), nullptr);
}

TEST_F(ShareTest, TheBarsMailAndFriendsButtonsPushTheirScreens) {
    UI_Button* bar = showBar();
    ASSERT_TRUE(bar->getMailItem()->isVisible());
    ASSERT_TRUE(bar->getFriendItem()->isVisible());
    tapNode(bar->getMailItem());
    harness->step();
    engine::Scene* running = harness->runningScene();
    EXPECT_EQ(running->getTag(), UI_Mail::kSceneTag);
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<UI_Mail*>(running->getChildren()[0]), nullptr);
    // Back to the menu, so that the friends button is tapped in the running scene and not
    // underneath the mail screen.
    harness->director()->popScene();
    harness->step();

    tapNode(bar->getFriendItem());
    harness->step();
    running = harness->runningScene();
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<UI_friend*>(running->getChildren()[0]), nullptr);
}

}  // namespace

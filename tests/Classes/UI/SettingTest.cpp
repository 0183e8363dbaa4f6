// The settings panel: the three switches in "settingData", the account lines, closing, and logging in
// again as the stored guest.
#include <gtest/gtest.h>

#include "DesktopPlatform.h"
#include "LobbyFixture.h"
#include "SinglePlayScene.h"
#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Setting.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "msg_snakesgame.pb.h"
#include "net/AccountCredential.h"

namespace {

using lobbytest::text;

// The panel is mostly tested on its own in a bare scene: a stored value goes in, toggles are
// tapped, and the value is read back. It packs three switches into decimal digits, with 1 in the
// hundreds for music off, in the tens for sound off, and in the units for the joystick on the
// right.
class SettingTest : public lobbytest::LobbyTest {
protected:
    // The panel shows what is in the store and manager when it is opened, so tests set those up
    // first.
    UI_Setting* open() {
        engine::Scene* scene = engine::Scene::create();
        scene->setTag(kMenuSceneTag);
        UI_Setting* panel = UI_Setting::create();
        scene->addChild(panel, 2);
        harness->runScene(scene);
        return panel;
    }
    // The default of -1 cannot be a packed value, which runs from 0 to 111. It keeps nothing
    // stored apart from 0, where everything is on and the joystick is on the left.
    static int stored() { return engine::KeyValueStore::getInstance()->getIntegerForKey(SettingData::kKey, -1); }
    static void store(int value) { engine::KeyValueStore::getInstance()->setIntegerForKey(SettingData::kKey, value); }
};

TEST_F(SettingTest, NothingStoredShowsEverythingOnAndTheJoystickLeft) {
    UI_Setting* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getMusicToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(panel->getSoundToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(panel->getLeftToggle()->getSelectedIndex(), 0u) << "the left box is ticked";
    EXPECT_EQ(panel->getRightToggle()->getSelectedIndex(), 1u);
    EXPECT_TRUE(panel->getLeftPicture()->isVisible());
    EXPECT_FALSE(panel->getRightPicture()->isVisible());

    // Each tap changes one digit and leaves the others alone: music off gives 100, sound off makes
    // it 110, and music on again leaves 10.
    tapNode(panel->getMusicToggle());
    EXPECT_EQ(stored(), 100);
    EXPECT_EQ(panel->getMusicToggle()->getSelectedIndex(), 1u);
    tapNode(panel->getSoundToggle());
    EXPECT_EQ(stored(), 110);
    tapNode(panel->getMusicToggle());
    EXPECT_EQ(stored(), 10);
}

TEST_F(SettingTest, TheSideTogglesActLikeOneChoice) {
    // Reads as music off, sound on and joystick on the right.
    store(101);
    UI_Setting* panel = open();
    EXPECT_EQ(panel->getMusicToggle()->getSelectedIndex(), 1u) << "music off";
    EXPECT_EQ(panel->getRightToggle()->getSelectedIndex(), 0u) << "the right box is ticked";
    EXPECT_TRUE(panel->getRightPicture()->isVisible());

    struct Step {
        engine::MenuItemToggle* (UI_Setting::*toggle)() const;
        int stored;
        bool rightShown;
    };
    // Choosing the side already chosen keeps it chosen.
    const Step steps[] = {{&UI_Setting::getLeftToggle, 100, false},
                          {&UI_Setting::getLeftToggle, 100, false},
                          {&UI_Setting::getRightToggle, 101, true},
                          {&UI_Setting::getRightToggle, 101, true}};
    // Numbers the steps for the trace, since two pairs of them are identical and could not be told
    // apart in a failure.
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        // Tapping a toggle flips its face, so the panel has to set both boxes again after each
        // tap. Without that, a second tap on the left box would leave no side ticked. The hundreds
        // digit stays 1 throughout.
        tapNode((panel->*step.toggle)());
        EXPECT_EQ(stored(), step.stored);
        EXPECT_EQ(panel->getLeftToggle()->getSelectedIndex(), step.rightShown ? 1u : 0u);
        EXPECT_EQ(panel->getRightToggle()->getSelectedIndex(), step.rightShown ? 0u : 1u);
        EXPECT_EQ(panel->getRightPicture()->isVisible(), step.rightShown);
        EXPECT_EQ(panel->getLeftPicture()->isVisible(), !step.rightShown);
    }
    // A match started now reads what the panel stored.
    EXPECT_EQ(SettingData::load().controlSide, 1);
    EXPECT_EQ(SettingData::load().music, 1);
}

TEST_F(SettingTest, TheAccountTypeAndIdAreShown) {
    struct Case {
        int accountType;
        int typeText;
    };
    // Type 7 stands for a value the panel does not know; it gets the same text as type 0.
    const Case cases[] = {{0, 6}, {1, 113}, {2, 114}, {7, 6}};
    manager->setUserid(4321);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountType);
        // Set before the panel opens, and each case opens a new one, so the label is filled from
        // this value.
        manager->setAccountType(c.accountType);
        UI_Setting* panel = open();
        EXPECT_EQ(panel->getAccountTypeLabel()->getString(), text(c.typeText));
        EXPECT_EQ(panel->getUserIdLabel()->getString(), "4321");
        for (int n : {1, 2, 3, 4, 5, 7, 10, 11, 12}) EXPECT_TRUE(lobbytest::hasText(panel, text(n))) << n;
    }
}

TEST_F(SettingTest, ThePanelSwallowsTouchesAndClosesWithItsButton) {
    engine::Scene* scene = UI_MainMenu::createScene();
    scene->setTag(kMenuSceneTag);
    harness->runScene(scene);
    auto* menu = dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]);
    UI_Button* bar = menu->getButtonBar();
    // Opened through the menu's button bar this time, because the test needs other buttons lying
    // beneath the panel. The panel becomes a child of that bar.
    tapNode(bar->getSettingItem());
    UI_Setting* panel = bar->getSettingLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), bar);
    EXPECT_EQ(panel->getLocalZOrder(), UI_Button::kSettingZ);

    // The rules button lies under the panel's dimming, outside the panel itself: nothing opens.
    tapNode(bar->getRuleItem());
    harness->step();
    EXPECT_EQ(harness->runningScene(), scene);

    tapNode(panel->getCloseButton());
    // The panel is gone right after the tap, without a step. The same tap on the rules button that
    // was swallowed before now opens the rules, so the earlier silence came from the panel.
    EXPECT_EQ(lobbytest::all<UI_Setting>(bar).size(), 0u);
    tapNode(bar->getRuleItem());
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), UI_Button::kRuleSceneTag) << "the menu answers again";
}

TEST_F(SettingTest, LoggingOutLogsInAgainAsTheStoredGuest) {
    // The desktop's protected storage keeps the credential the answer brings.
    desktop::DesktopPlatform::install([] {});
    const int peer = connectLobby();
    // The stored guest id differs from the id logged in now, 9000, so the two requests show which
    // one each of them uses: logout carries the current id, login the stored one.
    engine::KeyValueStore::getInstance()->setIntegerForKey(UI_Setting::kVisitorKey, 555);
    manager->setUserid(9000);
    manager->setAccountType(1);
    UI_Setting* panel = open();
    panel->outLoad(nullptr);

    nettest::ReceivedFrame frame;
    Snake::ReqLogout logout;
    ASSERT_TRUE(nextMessage(peer, frame, logout));
    EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqLogout);
    EXPECT_EQ(logout.userid(), 9000);
    // The login follows the logout on the same connection, and the order matters to this test
    // because the frames are read one after the other. It carries no third-party id, which marks
    // it as a guest login.
    Snake::ReqPresence login;
    ASSERT_TRUE(nextMessage(peer, frame, login));
    EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqPresence);
    EXPECT_EQ(login.userid(), 555);
    EXPECT_FALSE(login.has_login3rduid());

    // The answer fills the client state and shows a new main menu.
    Snake::RspPresence answer;
    // The fields get values that differ from the state set above, so the checks below cannot pass
    // on leftovers.
    Snake::Player* player = answer.mutable_player();
    player->set_userid(555);
    player->set_nickname("Guest 555");
    player->set_money(40);
    player->set_accounttype(0);
    player->set_curskin(4);
    player->set_curvision(501);
    answer.set_password("issued-secret");
    Snake::Mail* gold = answer.mutable_mail()->add_mail();
    gold->set_mailid(1);
    gold->set_mailtype(1);
    gold->set_mailtitle("gift");
    gold->set_mailvalue("for you");
    gold->set_mailstatus(0);
    gold->set_data(25.f);
    Snake::objFriend* pal = answer.mutable_frid()->add_frid();
    pal->set_friendid(77);
    pal->set_friendname("Pal");
    pal->set_status(Snake::STATUS_BOTH);
    // Dispatched directly under the id the open panel listens to, so the state can be checked at
    // once. The new main menu still needs the step further down.
    manager->dispathMsg(1, &answer);

    EXPECT_EQ(manager->getUserId(), 555);
    EXPECT_EQ(manager->getNickName(), "Guest 555");
    EXPECT_EQ(manager->getMoney(), 40);
    EXPECT_EQ(manager->getSkinID(), 4);
    EXPECT_EQ(manager->getEffect(), 501);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_Setting::kVisitorKey, 0), 555);
    // The password in the answer is stored as the account credential and can be loaded again,
    // which is what the platform installed at the start is needed for.
    EXPECT_EQ(AccountCredential::load(), "issued-secret");
    ASSERT_EQ(manager->getAllMail().size(), 1u);
    EXPECT_FLOAT_EQ(manager->getAllMail()[0]->data, 25.f);
    ASSERT_EQ(manager->getFriends().size(), 1u);
    EXPECT_EQ(manager->getFriends()[0]->name, "Pal");
    harness->step();
    ASSERT_EQ(harness->runningScene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<UI_MainMenu*>(harness->runningScene()->getChildren()[0]), nullptr);
    desktop::DesktopPlatform::uninstall();
}

TEST_F(SettingTest, TheLoginHandlerIsInstalledOnlyWhileThePanelIsShown) {
    UI_Setting* panel = open();
    EXPECT_TRUE(manager->hasMsgHandler(1));
    Snake::ReqLogout wrongType;
    // A logout request is not a login answer, and null is no message at all. Had either been
    // accepted, the step would have replaced the scene with a main menu and the panel would no
    // longer be found.
    manager->dispathMsg(1, &wrongType);  // another type: ignored
    manager->dispathMsg(1, nullptr);
    harness->step();
    EXPECT_EQ(lobbytest::all<UI_Setting>(harness->runningScene()).size(), 1u);
    // Closing must take the handler with it; one left behind would point to a panel that is no
    // longer shown.
    panel->settingClose(nullptr);
    harness->step();
    EXPECT_FALSE(manager->hasMsgHandler(1));
}

}  // namespace

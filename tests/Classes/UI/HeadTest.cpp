// The profile and its edit panel: standings, the picture rule, the sex that only the panel changes, the
// nickname's byte limit, the age kept on the device, and the server's answer to a change.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "UI/UI_AlterPlayer.h"
#include "UI/UI_Button.h"
#include "UI/UI_Head.h"
#include "UI/UI_Notice.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/EditBox.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Drives the profile screen and its edit panel through their own handlers and checks what appears
// in labels, notices, the client manager, the key-value store and, where a lobby is connected, on
// the socket. The fixture's helpers build on one another: the profile is opened above a menu scene
// holding the button bar, the panel is opened from the profile, and a server answer is then fed
// in. The bar is kept in the fixture because a confirmed change has to reach it as well as the
// profile. Edits go into the panel's boxes before the change is submitted, and an answer makes
// sense only after that.
constexpr unsigned short kAlterAnswer = 20;
// Command id expected on the outgoing change; the answer is dispatched under the id above, so the
// two directions must not be swapped.
constexpr unsigned short kProfileChange = 19;

class HeadTest : public lobbytest::LobbyTest {
protected:
    // Runs the menu scene first and pushes the profile over it, so the bar stays alive underneath
    // while a test works on the profile. The result is null if the scene's first child is not a
    // UI_Head.
    UI_Head* open(const std::string& nickname = "Ada", bool male = false) {
        engine::Scene* menuScene = engine::Scene::create();
        bar = UI_Button::create();
        bar->buttonInit();
        menuScene->addChild(bar);
        harness->runScene(menuScene);
        Snake::RespUserData resp;
        resp.mutable_player()->set_userid(9);
        resp.mutable_player()->set_nickname(nickname);
        resp.mutable_player()->set_sex(male);
        resp.set_totalmess(1234);
        resp.set_totalkill(56);
        // Each rank is paired by position with one data value. The list mixes the forms a standing
        // can take: 0 and 0.00005 are not ranked, 0.25 is a percentage, 3 and 1 are places.
        for (float r : {0.f, 0.25f, 3.f, 0.00005f, 1.f}) {
            resp.add_data(10.5f);
            resp.add_rank(r);
        }
        engine::Scene* scene = UI_Head::createScene(&resp, bar);
        scene->setTag(UI_Head::kSceneTag);
        harness->director()->pushScene(scene);
        harness->step();
        return dynamic_cast<UI_Head*>(scene->getChildren()[0]);
    }
    // Calls the button's handler directly and then looks for the panel in the profile's subtree.
    // It returns null when no panel opened, so callers that want a clear failure should assert on
    // it first.
    UI_AlterPlayer* edit(UI_Head* profile) {
        profile->changeAccountBt(nullptr);
        harness->step();
        std::vector<UI_AlterPlayer*> panels = lobbytest::all<UI_AlterPlayer>(profile);
        return panels.empty() ? nullptr : panels[0];
    }
    // A missing notice, or a node of another type under the tag, gives an empty string, so a
    // comparison with an expected text fails instead of dereferencing null.
    static std::string noticeText(engine::Node* owner, int tag) {
        auto* notice = dynamic_cast<UI_Notice*>(owner->getChildByTag(tag));
        return notice ? notice->getTextLabel()->getString() : "";
    }
    // Hands the message straight to the manager's dispatcher without using a socket, which is why
    // tests that need only the answer do not connect a lobby.
    void answer(bool succ) {
        Snake::RspAlterUserData message;
        message.set_succ(succ);
        manager->dispathMsg(kAlterAnswer, &message);
    }

    UI_Button* bar = nullptr;
};

TEST_F(HeadTest, StandingsReadNotRankedAPercentageOrAPlace) {
    struct Case {
        float rank;
        std::string text;
    };
    // The edges matter here: 0.00005 is positive yet counts as not ranked, and exactly 1 is first
    // place, not 100%. A fraction such as 0.25 is multiplied out to "25%", while 3 is wrapped in
    // texts 138 and 139.
    const Case cases[] = {{0.f, text(123)},     {-2.f, text(123)}, {0.00005f, text(123)},
                          {0.25f, "25%"},       {0.5f, "50%"},     {3.f, text(138) + "3" + text(139)},
                          {1.f, text(138) + "1" + text(139)}};
    for (const Case& c : cases) EXPECT_EQ(UI_Head::standingText(c.rank), c.text) << c.rank;

    // The same formatting is now checked through a built profile: "25%" can come only from the
    // 0.25 rank that the helper put in the reply.
    UI_Head* profile = open();
    EXPECT_TRUE(lobbytest::hasText(profile, "25%"));
    EXPECT_TRUE(lobbytest::hasText(profile, text(77) + "1234"));
    EXPECT_TRUE(lobbytest::hasText(profile, text(78) + "56"));
    EXPECT_TRUE(lobbytest::hasText(profile, "10.5"));
}

TEST_F(HeadTest, AGuestAccountAlwaysShowsTheSkinPicture) {
    manager->setSkinID(7);
    auto* files = engine::FileUtils::getInstance();
    // Any readable picture stands for the account's own.
    const std::string own = files->getStringFromFile(files->fullPathForFilename("account/3.png"));
    // The account's file exists before either account type is tried, so the guest case shows that
    // the type decides and not the absence of a file. It is copied from picture 3 while the skin
    // is 7, which keeps the two textures distinct.
    ASSERT_TRUE(files->writeStringToFile(own, harness->writablePath() + UI_Head::kAccountPicture));
    manager->setAccountType(0);
    engine::Sprite* picture = UI_Head::headPicture();
    // Comparing textures works because the cache hands back the same object for the same path.
    EXPECT_EQ(picture->getTexture(), engine::TextureCache::getInstance().addImage("account/7.png"));
    manager->setAccountType(2);
    picture = UI_Head::headPicture();
    EXPECT_NE(picture->getTexture(), engine::TextureCache::getInstance().addImage("account/7.png"))
        << "an account of its own shows its own picture";
}

TEST_F(HeadTest, TheProfilesSexToggleDoesNotChangeTheSex) {
    UI_Head* profile = open("Ada", true);
    EXPECT_EQ(profile->getSexToggle()->getSelectedIndex(), 1u);
    // The profile was opened as male, index 1. A toggle that reacted to the tap would move to
    // index 0.
    tapNode(profile->getSexToggle());
    EXPECT_EQ(profile->getSexToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(profile->getSex(), 1);
}

TEST_F(HeadTest, ATwelveByteNicknameIsSentAndAThirteenByteOneIsRefused) {
    const int peer = connectLobby();
    manager->setUserid(9);
    UI_Head* profile = open();
    UI_AlterPlayer* panel = edit(profile);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Ada");

    // Four characters of three UTF-8 bytes plus one ASCII letter make 13 bytes but only five
    // characters, so this fails only if bytes are counted.
    panel->getNicknameBox()->setText("昵称昵称a");  // 13 bytes
    panel->chengeData(nullptr);
    EXPECT_EQ(noticeText(panel, UI_AlterPlayer::kResultTag), text(137));
    // The notice alone would not prove that nothing was sent, so the socket is watched for a short
    // while too.
    EXPECT_FALSE(waitReadable(peer, 0.2));

    panel->getNicknameBox()->setText("昵称昵称");  // 12 bytes
    // The profile was opened with sex false, so a true value in the sent message must come from
    // this choice in the panel.
    panel->settingMan(nullptr);
    panel->chengeData(nullptr);
    // A different tag from the result notice: this one stays up while the server's answer is
    // outstanding.
    EXPECT_EQ(noticeText(panel, UI_AlterPlayer::kWaitTag), text(94));
    nettest::ReceivedFrame frame;
    Snake::Player change;
    ASSERT_TRUE(nextMessage(peer, frame, change));
    EXPECT_EQ(frame.header.cmdId, kProfileChange);
    EXPECT_EQ(change.userid(), 9);
    EXPECT_EQ(change.nickname(), "昵称昵称");
    EXPECT_TRUE(change.sex());
    EXPECT_EQ(profile->getNickname(), "Ada") << "nothing changes before the server confirms";
}

TEST_F(HeadTest, AConfirmedChangeReachesTheProfileTheBarAndTheStoredAge) {
    UI_Head* profile = open();
    UI_AlterPlayer* panel = edit(profile);
    panel->getNicknameBox()->setText("Grace");
    panel->getAgeBox()->setText("31");
    panel->settingMan(nullptr);
    panel->chengeData(nullptr);
    // The answer carries nothing but a success flag, so the name, age and sex checked below must
    // come from what was entered on the device.
    answer(true);
    EXPECT_EQ(panel->getChildByTag(UI_AlterPlayer::kWaitTag), nullptr);
    EXPECT_EQ(noticeText(panel, UI_AlterPlayer::kResultTag), text(91));
    EXPECT_EQ(profile->getNicknameLabel()->getString(), "Grace");
    EXPECT_EQ(profile->getAgeLabel()->getString(), "31" + text(51));
    EXPECT_EQ(profile->getSexToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(bar->getNickNameLabel()->getString(), "Grace");
    EXPECT_EQ(manager->getNickName(), "Grace");
    // The fallback of -1 tells a stored age from a missing key.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_Head::kAgeKey, -1), 31);
    harness->advance(1.1f);
    EXPECT_EQ(panel->getChildByTag(UI_AlterPlayer::kResultTag), nullptr) << "the result goes after a second";
}

TEST_F(HeadTest, ARefusedChangeOrANegativeAgeLeavesTheProfileAsItWas) {
    const int peer = connectLobby();
    UI_Head* profile = open();
    UI_AlterPlayer* panel = edit(profile);
    panel->getAgeBox()->setText("-3");
    panel->chengeData(nullptr);
    EXPECT_EQ(noticeText(panel, UI_AlterPlayer::kResultTag), text(93));
    EXPECT_FALSE(waitReadable(peer, 0.2)) << "a negative age is refused on the device";
    // Lets the first result notice expire. The refusal further down uses the same tag and the same
    // text 93, so a leftover notice would satisfy that check by itself.
    harness->advance(1.1f);
    EXPECT_EQ(panel->getChildByTag(UI_AlterPlayer::kResultTag), nullptr);

    panel->getAgeBox()->setText("20");
    panel->getNicknameBox()->setText("Bad\tName");
    panel->chengeData(nullptr);
    answer(false);
    EXPECT_EQ(noticeText(panel, UI_AlterPlayer::kResultTag), text(93));
    EXPECT_EQ(profile->getNicknameLabel()->getString(), "Ada");
    // The fixture's setup cleared this name, so it stays empty unless a refused change is wrongly
    // written to the manager.
    EXPECT_EQ(manager->getNickName(), "");
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_Head::kAgeKey, -1), -1);
}

TEST_F(HeadTest, TheInputDialogsAnswerFillsTheNamedBox) {
    UI_Head* profile = open();
    UI_AlterPlayer* panel = edit(profile);
    // The first argument is 1 for a confirmed answer. The string holds the box's name, a bar and
    // the text: "0" is the nickname and "1" the age, and later bars belong to the text.
    panel->editBoxCb(1, "0|Linus|x");
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Linus|x") << "split at the first bar";
    panel->editBoxCb(1, "1|42");
    EXPECT_EQ(panel->getAgeBox()->getText(), "42");
    panel->editBoxCb(0, "0|Cancelled");
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Linus|x") << "only a confirmed answer counts";
    // Without a bar there is no box to pick, so the answer is dropped even though it is confirmed.
    panel->editBoxCb(1, "no bar at all");
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Linus|x");

    // The device's dialog: opened with the box's name and text, answering through the messaging library.
    engine::BridgeArgs opened;
    auto* bridge = engine::Bridge::getInstance();
    bridge->registerStaticMethod(UI_AlterPlayer::kInputClass, UI_AlterPlayer::kInputMethod,
                                 UI_AlterPlayer::kInputSignature, [&](const engine::BridgeArgs& args) {
                                     opened = args;
                                     bridge->postMessage(UI_AlterPlayer::kInputMessageId, std::string("1"),
                                                         std::string("0|Typed"));
                                     return engine::BridgeValue();
                                 });
    panel->getNicknameBox()->openKeyboard();  // a tap on the box
    EXPECT_FALSE(panel->getNicknameBox()->isEditing()) << "the dialog types, not the box";
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(std::get<std::string>(opened[0]), "0");
    EXPECT_EQ(std::get<std::string>(opened[1]), "Linus|x");
    EXPECT_EQ(std::get<int>(opened[2]), 1);
    EXPECT_EQ(std::get<int>(opened[3]), 10);
    EXPECT_EQ(std::get<int>(opened[4]), 0);
    // The posted answer is looked for only after a step, when the message has been delivered.
    harness->step();
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Typed");
    panel->editBoxEditingDidBegin(panel->getAgeBox());
    EXPECT_EQ(std::get<int>(opened[2]), 0);
    EXPECT_EQ(std::get<int>(opened[3]), 2);
    // Uses the neighbouring message id with an otherwise valid answer, so only a check of the id
    // can keep it out of the nickname box.
    bridge->postMessage(UI_AlterPlayer::kInputMessageId + 1, std::string("1"), std::string("0|Other service"));
    harness->step();
    EXPECT_EQ(panel->getNicknameBox()->getText(), "Typed") << "another service's message";
    bridge->unregisterStaticMethod(UI_AlterPlayer::kInputClass, UI_AlterPlayer::kInputMethod,
                                   UI_AlterPlayer::kInputSignature);

    // The sex toggles act as one choice.
    panel->settingWoman(nullptr);
    // With woman chosen, her toggle rests at index 0 and the man's at 1, so in the panel index 0
    // marks the chosen one.
    EXPECT_EQ(panel->getEditedSex(), 0);
    EXPECT_EQ(panel->getWomanToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(panel->getManToggle()->getSelectedIndex(), 1u);
    panel->alterClose(nullptr);
    EXPECT_TRUE(lobbytest::all<UI_AlterPlayer>(profile).empty());
}

}  // namespace

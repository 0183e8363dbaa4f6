// The main menu and its button bar: the connection notice, the quit confirmation, the avatar, the badges
// and the gold, the handlers the menu drops when it is entered, and the screens the bar opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "LobbyFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Room.h"
#include "UI/UI_Setting.h"
#include "engine/scene/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "net/SocketClient.h"

namespace {

using lobbytest::text;

// Tests put the user's data into the manager and the key-value store before showMenu(), because
// the menu takes the portrait, the skin and the connection state when it is shown.
class MainMenuTest : public lobbytest::LobbyTest {
protected:
    // Tags the scene as the menu and runs it as the current scene. The menu is the scene's first
    // child; the cast gives null if that child is of another type.
    UI_MainMenu* showMenu() {
        engine::Scene* scene = UI_MainMenu::createScene();
        scene->setTag(UI_MainMenu::kMenuSceneTag);
        harness->runScene(scene);
        return dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]);
    }
    // Null means the notice is not up, and the tests use this for both outcomes.
    static engine::Node* connectionNotice(UI_MainMenu* menu) {
        return menu->getChildByTag(UI_MainMenu::kConnectionNoticeTag);
    }
    // Counts notices of every kind, the quit confirmation included, so a duplicate shows up even
    // where a lookup by tag would return just the first.
    static int noticesOn(engine::Node* node) { return static_cast<int>(lobbytest::all<UI_Notice>(node).size()); }
};

TEST_F(MainMenuTest, TheConnectionNoticeFollowsTheLobbyConnection) {
    UI_MainMenu* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    engine::Node* notice = connectionNotice(menu);
    ASSERT_NE(notice, nullptr) << "no connection: the notice is up at once";
    EXPECT_EQ(notice->getLocalZOrder(), UI_MainMenu::kNoticeZ);
    // The wording depends on the history: a menu that never had a connection shows text 89, and
    // one that lost it shows text 121 further down.
    EXPECT_TRUE(lobbytest::hasText(notice, text(89)));
    EXPECT_EQ(lobbytest::all<engine::LayerColor>(notice).size(), 1u) << "dimmed";

    // A close event while it is up adds no second one.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kCloseEvent);
    EXPECT_EQ(noticesOn(menu), 1);

    // connectLobby() opens a real loopback connection. The menu hears its open event and takes the
    // notice down.
    const int peer = connectLobby();  // the open event
    EXPECT_GE(peer, 0);
    EXPECT_EQ(connectionNotice(menu), nullptr);

    // Losing it again shows the connection-lost text.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kCloseEvent);
    notice = connectionNotice(menu);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(lobbytest::hasText(notice, text(121)));
    EXPECT_EQ(noticesOn(menu), 1);
}

TEST_F(MainMenuTest, AMenuEnteredWhileConnectedShowsNoNotice) {
    // Connecting comes before the menu exists, so the open event has already passed. The menu has
    // to ask for the present state instead of waiting for an event.
    connectLobby();
    UI_MainMenu* menu = showMenu();
    EXPECT_EQ(connectionNotice(menu), nullptr);
}

TEST_F(MainMenuTest, TheSinglePlayerModesWorkUnderTheConnectionNotice) {
    UI_MainMenu* menu = showMenu();
    ASSERT_NE(connectionNotice(menu), nullptr);
    // The tap is made with the notice still up and dimming the screen, so the notice must not
    // swallow touches meant for the single-player items.
    tapNode(menu->getRoomLayer()->getSingleLimitItem());
    harness->step();
    engine::Scene* next = harness->runningScene();
    // The single-player scene carries the same tag as a match scene, so the tag alone does not
    // tell them apart; the type of its one child does.
    EXPECT_EQ(next->getTag(), PlayScene::kMatchSceneTag);
    ASSERT_EQ(next->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SinglePlayScene*>(next->getChildren()[0]), nullptr);
}

TEST_F(MainMenuTest, BackTwiceShowsOneQuitConfirmation) {
    UI_MainMenu* menu = showMenu();
    harness->releaseKey(engine::KeyCode::Back);
    harness->releaseKey(engine::KeyCode::Back);
    engine::Node* quit = menu->getChildByTag(UI_MainMenu::kQuitNoticeTag);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getLocalZOrder(), UI_MainMenu::kNoticeZ);
    EXPECT_TRUE(lobbytest::hasText(quit, text(57)));
    int quits = 0;
    // Counts the children by tag, because getChildByTag stops at the first match and would hide a
    // second confirmation.
    for (engine::Node* child : menu->getChildren()) quits += child->getTag() == UI_MainMenu::kQuitNoticeTag;
    EXPECT_EQ(quits, 1);
    // Other keys do nothing.
    menu->removeChildByTag(UI_MainMenu::kQuitNoticeTag);
    harness->releaseKey(engine::KeyCode::Enter);
    EXPECT_EQ(menu->getChildByTag(UI_MainMenu::kQuitNoticeTag), nullptr);
}

TEST_F(MainMenuTest, AnEmptyPortraitUrlShowsTheSkinPicture) {
    manager->setSkinID(7);
    UI_MainMenu* menu = showMenu();
    auto* face = dynamic_cast<engine::Sprite*>(menu->getButtonBar()->getHeadButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    // The texture cache returns one shared object per path, so equal pointers prove the picture is
    // the one for skin 7.
    EXPECT_EQ(face->getTexture(), engine::TextureCache::getInstance().addImage("account/7.png"));
    auto* pressed = dynamic_cast<engine::Sprite*>(menu->getButtonBar()->getHeadButton()->getSelectedImage());
    ASSERT_NE(pressed, nullptr);
    // The pressed face is dimmed to 125 of 255, a little under half opacity.
    EXPECT_EQ(pressed->getOpacity(), 125);
}

TEST_F(MainMenuTest, TheCachedPictureIsUsedWithoutADownload) {
    // The portrait address points at the bench's room server: a download would be a connection there.
    const std::string url = "http://127.0.0.1:" + std::to_string(room.port()) + "/me.png";
    manager->setPortraitUrl(url);
    // The stored address equals the manager's, which marks the file in the writable folder as the
    // current portrait. With a different address stored, the menu would download, as a later test
    // shows.
    engine::KeyValueStore::getInstance()->setStringForKey(UI_MainMenu::kPortraitUrlKey, url);
    auto* files = engine::FileUtils::getInstance();
    const std::string cached = files->getWritablePath() + UI_Button::kAvatarFile;
    // A picture from the game's own files stands in as the cached portrait, so the bytes are sure
    // to decode.
    const std::vector<uint8_t> picture = files->getDataFromFile("account/3.png");
    ASSERT_FALSE(picture.empty());
    ASSERT_TRUE(files->writeDataToFile(picture, cached));

    UI_MainMenu* menu = showMenu();
    harness->step(3);
    // The result -1 means that no connection came within 0.3 seconds. The frames before it give a
    // download the chance to start.
    EXPECT_EQ(room.acceptOne(0.3), -1) << "no request went out";
    auto* face = dynamic_cast<engine::Sprite*>(menu->getButtonBar()->getHeadButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->getTexture(), engine::TextureCache::getInstance().addImage("main/head.png"))
        << "the cached picture replaced the frame";
    EXPECT_EQ(face->getContentSize().width, engine::TextureCache::getInstance().addImage("main/head.png")->getContentSize().width)
        << "cut to the frame's size";
}

TEST_F(MainMenuTest, ALargePictureFillsTheRoundAvatar) {
    const std::string url = "http://127.0.0.1:" + std::to_string(room.port()) + "/big.png";
    manager->setPortraitUrl(url);
    engine::KeyValueStore::getInstance()->setStringForKey(UI_MainMenu::kPortraitUrlKey, url);
    // Red in its middle, blue in its outer fifth each side.
    engine::Image big(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            // Four bytes per pixel in the order red, green, blue, alpha, rows of 600. For x = 0, y
            // = 1 the offset is 600 * 4 = 2400. The cast widens the product before it is used as
            // an index.
            uint8_t* p = &big.pixels()[(static_cast<size_t>(y) * 600 + x) * 4];
            // Less than 180 from the centre on both axes is the middle, so columns 121 to 479 are
            // red in the central rows. Columns up to 120 and from 480 on are blue.
            const bool middle = std::abs(x - 300) < 180 && std::abs(y - 300) < 180;
            // Sets the red byte in the middle and the blue byte outside it; the alpha below is
            // full everywhere, so nothing is lost to transparency.
            p[middle ? 0 : 2] = 255;
            p[3] = 255;
        }
    ASSERT_TRUE(big.saveToPNG(engine::FileUtils::getInstance()->getWritablePath() + UI_Button::kAvatarFile));

    UI_MainMenu* menu = showMenu();
    auto* face = dynamic_cast<engine::Sprite*>(menu->getButtonBar()->getHeadButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    const engine::Image& cut = face->getTexture()->image();
    // The whole picture is in the cut: its middle in the cut's middle, its outer part near the cut's rim.
    const int w = cut.width(), h = cut.height();
    // Reads from the middle row of the cut, where the round shape is at its widest.
    auto pixel = [&](int x) { return &cut.pixels()[(static_cast<size_t>(h / 2) * w + x) * 4]; };
    EXPECT_EQ(pixel(w / 2)[0], 255) << "red in the middle";
    // The sample lies at nine tenths of the width: for a cut 100 wide, 50 + 40 = 90. Scaled from
    // the whole picture that is column 540, which is blue. A cut taken unscaled from the centre
    // would cover columns 250 to 350 and show red there.
    EXPECT_EQ(pixel(w / 2 + w * 2 / 5)[2], 255) << "blue near the rim";
    EXPECT_EQ(pixel(w / 2 + w * 2 / 5)[0], 0);
}

TEST_F(MainMenuTest, ANewPortraitUrlIsDownloadedCachedAndShown) {
    // The bench's room server plays the picture's web server.
    const std::string url = "http://127.0.0.1:" + std::to_string(room.port()) + "/me.png";
    manager->setPortraitUrl(url);
    // A stored address that differs from the manager's makes the cached picture out of date and
    // starts the download.
    engine::KeyValueStore::getInstance()->setStringForKey(UI_MainMenu::kPortraitUrlKey, "http://old/");
    UI_MainMenu* menu = showMenu();
    // The new address is already stored when the menu is up, before any byte of the picture has
    // arrived.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey(UI_MainMenu::kPortraitUrlKey, ""), url);
    const int peer = room.acceptOne(5.0);
    ASSERT_GE(peer, 0) << "the picture is asked for";
    // Sixteen bytes are enough for the start of the request line: "GET /me.png" takes 11 of them.
    const std::string request = nettest::LoopbackServer::readUpTo(peer, 16, 2.0);
    EXPECT_EQ(request.rfind("GET /me.png", 0), 0u) << request;

    auto* files = engine::FileUtils::getInstance();
    const std::vector<uint8_t> picture = files->getDataFromFile("account/5.png");
    const std::string body(picture.begin(), picture.end());
    // The header states the exact body length, so the client can tell a complete picture from one
    // that was cut short.
    ASSERT_TRUE(nettest::LoopbackServer::sendAll(
        peer, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    room.closePeer(peer);
    const std::string cached = files->getWritablePath() + UI_Button::kAvatarFile;
    // The download runs in real time, while the game sees its result frame by frame, so the loop
    // alternates frames with short sleeps. It ends when the file appears, or after 300 rounds, at
    // least 1.5 seconds; the check below then fails instead of the test hanging.
    for (int frame = 0; frame < 300 && !files->isFileExist(cached); ++frame) {
        harness->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame, so that the new picture can be put on the button after the file has been
    // written.
    harness->step();
    EXPECT_TRUE(files->isFileExist(cached));
    // The cache holds the received bytes unchanged; cutting to the round avatar happens when the
    // picture is shown, not when it is stored.
    EXPECT_EQ(files->getDataFromFile(cached), picture);
    EXPECT_TRUE(harness->logContains("100 completed"));
    auto* face = dynamic_cast<engine::Sprite*>(menu->getButtonBar()->getHeadButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->getTexture(), engine::TextureCache::getInstance().addImage("main/head.png"));
}

TEST_F(MainMenuTest, AFailedDownloadKeepsTheAvatarAndSaysSo) {
    const std::string url = "http://127.0.0.1:" + std::to_string(room.port()) + "/me.png";
    manager->setPortraitUrl(url);
    UI_MainMenu* menu = showMenu();
    // Keeps the node itself. If it is still the button's image after the failure, the avatar was
    // not rebuilt at all, not even with an equal picture.
    engine::Node* before = menu->getButtonBar()->getHeadButton()->getNormalImage();
    const int peer = room.acceptOne(5.0);
    ASSERT_GE(peer, 0);
    nettest::LoopbackServer::readUpTo(peer, 16, 2.0);
    ASSERT_TRUE(nettest::LoopbackServer::sendAll(peer, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    room.closePeer(peer);
    // Waits for the log line, as a failure leaves no file to watch for. The limit of 300 rounds
    // bounds the wait as in the test above.
    for (int frame = 0; frame < 300 && !harness->logContains("response failed"); ++frame) {
        harness->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(harness->logContains("response failed"));
    EXPECT_TRUE(harness->logContains("error buffer:"));
    EXPECT_EQ(menu->getButtonBar()->getHeadButton()->getNormalImage(), before);
    // The refused answer must leave no avatar file, which a later menu could take for a cached
    // portrait.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(engine::FileUtils::getInstance()->getWritablePath() +
                                                               UI_Button::kAvatarFile));
}

TEST_F(MainMenuTest, TheUserIdIsStored) {
    manager->setUserid(3131);
    // Nothing but showing the menu happens between setting the id and reading it back, so the menu
    // does the storing.
    showMenu();
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UI_MainMenu::kUserIdKey, 0), 3131);
}

TEST_F(MainMenuTest, BadgesFollowTheMailAndRequestsOnceASecondAndGoldEveryFrame) {
    UI_MainMenu* menu = showMenu();
    UI_Button* bar = menu->getButtonBar();
    // A first look with no mail and no requests gives the badges a known hidden state to change
    // from.
    harness->step();
    EXPECT_FALSE(bar->getMailBadge()->isVisible());
    EXPECT_FALSE(bar->getFriendBadge()->isVisible());

    myMail unread;
    unread.mailid = 5;
    // Status 0 is an unread mail; 1, set further down, is a read one. One unread mail is enough
    // for the badge.
    unread.mailstatus = 0;
    manager->setMyMail({unread});
    // An empty entry will do, because the friend badge depends on there being any request and not
    // on what it says.
    manager->getRequests().push_back(std::make_unique<friendmsg>());
    manager->setNickname("Ana");
    manager->setMoney(250);
    harness->step();
    EXPECT_EQ(bar->getMoneyLabel()->getString(), "250") << "the gold on the next frame";
    // A full second passes for the slower refresh, which covers the two badges and is also when
    // the nickname is checked. The gold was already right after a single frame.
    harness->advance(1.f);
    EXPECT_TRUE(bar->getMailBadge()->isVisible()) << "within a second";
    EXPECT_TRUE(bar->getFriendBadge()->isVisible());
    EXPECT_EQ(bar->getNickNameLabel()->getString(), "Ana");

    manager->getAllMail()[0]->mailstatus = 1;  // read
    manager->getRequests().clear();
    // Hiding follows the same refresh as showing, so another second is needed before the badges
    // are checked.
    harness->advance(1.f);
    EXPECT_FALSE(bar->getMailBadge()->isVisible());
    EXPECT_FALSE(bar->getFriendBadge()->isVisible());
}

TEST_F(MainMenuTest, EnteringTheMenuDropsTheMatchAndThePlaySceneHandlers) {
    const int roomPeer = connectMatch();
    EXPECT_GE(roomPeer, 0);
    ASSERT_NE(manager->getCombatSocket(), nullptr);
    const unsigned short playIds[] = {10, 11, 13, 4, 8, 7, 35, 28, 38};
    // The handlers do nothing, since the test asks only whether they are still registered.
    for (unsigned short id : playIds) manager->regMsgHandler(id, [](unsigned short, google::protobuf::Message*) {});
    manager->regMsgHandler(16, [](unsigned short, google::protobuf::Message*) {});  // not the play scene's

    showMenu();
    for (unsigned short id : playIds) EXPECT_FALSE(manager->hasMsgHandler(id)) << id;
    // Id 16 survives, so the menu removes a fixed set of handlers and does not wipe the manager's
    // whole table.
    EXPECT_TRUE(manager->hasMsgHandler(16));
    // The drop must not catch the room layer's own handler, which has to be there once the menu is
    // up.
    EXPECT_TRUE(manager->hasMsgHandler(UI_Room::kRoomInitId));
    // The room server sees its connection closed.
    EXPECT_EQ(nettest::LoopbackServer::readUpTo(roomPeer, 1, 2.0), "");
}

TEST_F(MainMenuTest, TheBarOpensTheSettingsAndTheRulesAndShowsEveryButton) {
    UI_MainMenu* menu = showMenu();
    UI_Button* bar = menu->getButtonBar();
    tapNode(bar->getSettingItem());
    ASSERT_NE(bar->getSettingLayer(), nullptr);
    // The settings open as a layer on the bar, within the same scene, while the rules below are a
    // scene of their own. The layer is closed before the next tap.
    EXPECT_EQ(bar->getSettingLayer()->getParent(), bar);
    bar->getSettingLayer()->settingClose(nullptr);

    engine::Scene* menuScene = harness->runningScene();
    tapNode(bar->getRuleItem());
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), UI_Button::kRuleSceneTag);
    harness->director()->popScene();
    harness->step();
    // The pointer is the same, so the menu was kept beneath the rules scene and not built again on
    // the way back.
    EXPECT_EQ(harness->runningScene(), menuScene);
    // Back on the menu, its connection events are heard again.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kOpenEvent);
    EXPECT_EQ(connectionNotice(menu), nullptr);
    // The open event has just cleared the notice, so a new one proves that the returned menu
    // handles the close event too.
    harness->director()->getEventDispatcher()->dispatchCustomEvent(SnakeManager::kCloseEvent);
    EXPECT_NE(connectionNotice(menu), nullptr);

    int visibleItems = 0;
    // Hidden items add 0, so the sum counts the buttons the player can see.
    for (engine::MenuItemSprite* item : lobbytest::all<engine::MenuItemSprite>(bar)) visibleItems += item->isVisible();
    EXPECT_EQ(visibleItems, 8) << "avatar, share, friends, mail, settings, rules, rank and shop";
}

}  // namespace

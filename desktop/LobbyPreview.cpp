/*
 * Turns a screen name into calls on the game's own UI classes, fed with fixed sample data through
 * SnakeManager and hand-built server messages. showLobbyScreen() finds the running menu, then adds
 * a notice to it, calls one of its handlers, or passes on to a function that builds a whole scene.
 * The shop, profile, friend and mail functions share one order: sample state goes in first, the
 * scene is created, a variant such as edit mode is applied to its first child, and the director
 * gets the scene last. Nothing here takes the sample data out of SnakeManager again.
 */
#include "LobbyPreview.h"

#include <memory>

#include "UI/UI_AlterPlayer.h"
#include "UI/UI_Button.h"
#include "UI/UI_Head.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Mail.h"
#include "UI/UI_ReadMail.h"
#include "UI/UI_Share.h"
#include "UI/UI_friend.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rank.h"
#include "UI/UI_Rule.h"
#include "UI/UI_Shop.h"
#include "UI/UI_Sport_Wait.h"
#include "engine/base/Clock.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/MenuItemToggle.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

namespace desktop {
namespace {

constexpr int kPreviewZ = 100;
constexpr int kSampleFriendId = 7001;
// Number of the text in CommStr's setting table that the "notice" preview shows.
constexpr int kWaitingText = 56;
constexpr int kSampleFriends = 3;
// Three players for the waiting room: ids, skins and whether each is ready.
struct SamplePlayer {
    int userId;
    int skin;
    bool ready;
};
constexpr SamplePlayer kSamplePlayers[] = {{7001, 3, true}, {7002, 8, false}, {7003, 14, true}};

// Looks the name up by its number in the robot name table, so the same number gives the same
// sample player a matching name on every screen.
std::string sampleName(int n) { return CommStr::getCommStr()->getStr(n, CommStr::kRobotNameTable); }

// Searches the direct children of the running scene; null when no scene runs or none of them is a
// UI_MainMenu.
UI_MainMenu* runningMenu() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* menu = dynamic_cast<UI_MainMenu*>(child)) return menu;
    return nullptr;
}

// Appends to the friend list held by SnakeManager, which takes over the record. Nothing checks for
// an id already listed, so a second call with the same id adds a second entry.
void addSampleFriend(int id, int nameNumber) {
    auto sample = std::make_unique<friendmsg>();
    sample->friendid = id;
    sample->name = sampleName(nameNumber);
    sample->online = true;
    SnakeManager::getInstance()->getFriends().push_back(std::move(sample));
}

// Fills the waiting room by handing it the broadcast a server would send, then marks the ready
// players one by one. The order matters: setReady() names players by id, so the room has to be
// told about them first.
void showSportRoom(bool withInvitations) {
    engine::Scene* scene = UI_Sport_Wait::CreateScene();
    scene->setTag(UI_Notice::kSportSceneTag);
    // The layer is expected as the scene's first child; on an empty scene or another type the room
    // is shown without sample players.
    auto* room = dynamic_cast<UI_Sport_Wait*>(scene->getChildren().empty() ? nullptr : scene->getChildren()[0]);
    if (room) {
        Snake::BroadWaitUser wait;
        int n = 1;
        for (const SamplePlayer& sample : kSamplePlayers) {
            Snake::Player* player = wait.add_player();
            player->set_userid(sample.userId);
            // Names are numbered from 1, so the three players take names 1, 2 and 3, and the
            // invitation list below goes on with 4, 5 and 6.
            player->set_nickname(sampleName(n++));
            player->set_curskin(sample.skin);
        }
        room->OnRspWaitUser(0, &wait);
        for (const SamplePlayer& sample : kSamplePlayers)
            if (sample.ready) room->setReady(sample.userId);
        if (withInvitations) {
            // The offset of 100 gives ids 7101 to 7103, clear of the players 7001 to 7003 already
            // seated in the room. The friends must be listed before friendInviteBack() is called.
            for (int n = 0; n < kSampleFriends; ++n) addSampleFriend(kSampleFriendId + 100 + n, 4 + n);
            room->friendInviteBack(nullptr);
        }
    }
    // Replaces the menu's scene, where the other scene previews are pushed on top of it.
    engine::Director::getInstance()->replaceScene(scene);
}

// The sample player of the store screens: some skins and effects owned, one effect rented for three days.
constexpr int kSampleGold = 2480;
constexpr int kSampleOwnedSkins[] = {0, 3, 5, 9};
constexpr int kSampleWornSkin = 3;
constexpr int kSampleOwnedEffect = 500;
constexpr int kSampleRentedEffect = 503;
// 3 days, 5 hours and 17 minutes: 259200 + 18000 + 1020 = 278220 seconds. The odd hours and
// minutes keep the time left from being a round number of days.
constexpr int64_t kSampleRentalSeconds = 3 * 86400 + 5 * 3600 + 17 * 60;
constexpr int kSampleOwnId = 7001;
constexpr int kSampleRankLines = 12;
constexpr int kSampleSkins = 21;

// The menu's scene stays below on the director's stack, so popping the preview returns to it. The
// tag is set before the push, so the scene already carries it when it starts to run.
void pushScreen(engine::Scene* scene, int tag) {
    scene->setTag(tag);
    engine::Director::getInstance()->pushScene(scene);
}

// The first child as a T, or null when the scene is empty or the child has another type; callers
// test the result before they apply a variant.
template <class T>
T* firstLayer(engine::Scene* scene) {
    return dynamic_cast<T*>(scene->getChildren().empty() ? nullptr : scene->getChildren()[0]);
}

// Builds a player who owns four skins and two effects and opens the shop on it. "shop-effects"
// switches to the effect tab; the other two names stay on the first tab and scroll the list, and
// "shop-buy" then also asks to buy a skin.
void showShop(UI_MainMenu* menu, const std::string& name) {
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setMoney(kSampleGold);
    manager->setSkinID(kSampleWornSkin);
    Snake::Player player;
    player.set_userid(kSampleOwnId);
    for (int id : kSampleOwnedSkins) player.add_article()->set_articleid(id);
    player.add_article()->set_articleid(kSampleOwnedEffect);
    Snake::Article* rented = player.add_article();
    rented->set_articleid(kSampleRentedEffect);
    // The expiry is an absolute time in seconds, so the rental length is added to the current time
    // of day clock. A fixed date would run out.
    rented->set_exceed_time(engine::Clock::timeOfDay().seconds + kSampleRentalSeconds);
    player.set_curskin(kSampleWornSkin);
    player.set_curvision(kSampleOwnedEffect);
    engine::Scene* scene = UI_Shop::createScene(&player, menu->getButtonBar());
    UI_Shop* shop = firstLayer<UI_Shop>(scene);
    if (shop && name == "shop-effects") shop->effectCallback(shop->getEffectTab());
    if (shop && name != "shop-effects") {
        // Half way down the list, so that rows are cut by both edges of the window.
        engine::TableView* table = shop->getTable();
        // minContainerOffset() is the offset at the far end of the scroll range, so half of it is
        // the middle: with a minimum of -600 the table is set to -300.
        table->setContentOffset(engine::Vec2(0.f, table->minContainerOffset().y / 2));
    }
    // Takes the last skin of the shop's own list, whose id is not among the sample player's
    // articles unless it is 0, 3, 5 or 9.
    if (shop && name == "shop-buy") shop->isSkinBuy(shop->getSkins().back().id);
    pushScreen(scene, UI_Shop::kSceneTag);
}

// Fills one response with UI_Rank::kLists lists of twelve lines. The user id is set before the
// scene is created, so that the line with that id can be told from the others.
void showRank() {
    SnakeManager::getInstance()->setUserid(kSampleOwnId);
    Snake::RespRank resp;
    for (int k = 0; k < UI_Rank::kLists; ++k) {
        Snake::Rank* rank = resp.add_rank();
        for (int i = 0; i < kSampleRankLines; ++i) {
            // The own line sits fifth, so that the medals and the numbers both show.
            const int userId = i == 4 ? kSampleOwnId : kSampleOwnId + 100 + i;
            // Line i gets id 7101 + i, from 7101 to 7112, except that the fifth (i = 4) gets the
            // own id 7001 in place of 7105.
            rank->add_userid(userId);
            rank->add_username(sampleName(1 + (i + k) % 50));
            // Values fall from line to line, as a ranking must. Even lists run from 4800 down to
            // 1384.5 with fractions, odd ones from 96 down to 19 in whole numbers.
            rank->add_data(k % 2 == 0 ? 4800.f - 310.5f * i : 96.f - 7 * i);
            // The remainder keeps the picture number in 0 to 20. Steps of 5 do not repeat within
            // 21 lines, so the twelve lines of a list all get different pictures.
            rank->add_portrait()->set_portraitid((i * 5 + k) % kSampleSkins);
        }
    }
    pushScreen(UI_Rank::createScene(&resp), UI_Rank::kSceneTag);
}

// Opens the profile from a made-up user data reply; a nickname already known to SnakeManager is
// kept and a sample name stands in when it is empty.
void showProfile(UI_MainMenu* menu, bool editing) {
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setSkinID(kSampleWornSkin);
    Snake::RespUserData resp;
    resp.mutable_player()->set_userid(kSampleOwnId);
    resp.mutable_player()->set_nickname(manager->getNickName().empty() ? sampleName(1) : manager->getNickName());
    resp.mutable_player()->set_sex(true);
    resp.set_totalmess(182340);
    resp.set_totalkill(417);
    // The loop below reads one entry of both arrays per profile row, so each needs at least
    // UI_Head::kRows entries; they hold five.
    const float data[] = {5320.f, 23.f, 2875.5f, 11.f, 6.f};
    const float rank[] = {12.f, 0.25f, 0.f, 148.f, 0.031f};
    for (int i = 0; i < UI_Head::kRows; ++i) {
        resp.add_data(data[i]);
        resp.add_rank(rank[i]);
    }
    engine::Scene* scene = UI_Head::createScene(&resp, menu->getButtonBar());
    UI_Head* profile = firstLayer<UI_Head>(scene);
    // Edit mode is entered through the handler of the edit button, with that button as sender,
    // before the scene is pushed.
    if (profile && editing) profile->changeAccountBt(profile->getEditButton());
    pushScreen(scene, UI_Head::kSceneTag);
}

// The sample friends: names, online, sex, picture number (-1: the default face).
struct SampleFriend {
    int nameNumber;
    bool online;
    int sex;
    int portraitId;
};
constexpr SampleFriend kSampleFriendList[] = {
    {2, true, 1, 4}, {5, false, 0, 11}, {9, true, 0, -1}, {13, true, 1, 7}, {17, false, 1, 16}, {21, false, 0, 2}};
constexpr SampleFriend kSampleRequestList[] = {{26, true, 0, 9}, {31, false, 1, -1}, {34, true, 1, 19}};
// Friends get ids 8100 to 8105 and requests 8200 to 8202, so the two lists share no id.
constexpr int kSampleFriendBase = 8100;
constexpr int kSampleRequestBase = 8200;

// Must run before the friend scene is created. Both lists are appended to, so a second call would
// list the same ids twice.
void fillSampleFriends() {
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setUserid(kSampleOwnId);
    if (manager->getNickName().empty()) manager->setNickname(sampleName(1));
    auto add = [](std::vector<std::unique_ptr<friendmsg>>& list, const SampleFriend& sample, int id) {
        auto record = std::make_unique<friendmsg>();
        record->friendid = id;
        record->name = sampleName(sample.nameNumber);
        record->online = sample.online;
        record->sex = sample.sex;
        record->portraitid = sample.portraitId;
        list.push_back(std::move(record));
    };
    int n = 0;
    for (const SampleFriend& sample : kSampleFriendList) add(manager->getFriends(), sample, kSampleFriendBase + n++);
    n = 0;
    for (const SampleFriend& sample : kSampleRequestList) add(manager->getRequests(), sample, kSampleRequestBase + n++);
}

// Any name without a variant of its own, such as plain "friend", leaves the screen as it first
// opens.
void showFriends(const std::string& name) {
    fillSampleFriends();
    engine::Scene* scene = UI_friend::createScene();
    UI_friend* screen = firstLayer<UI_friend>(scene);
    if (screen && name == "friend-requests") screen->friendrequestfun(nullptr);
    // The scanner reads the --scan-image picture (or waits for a drop) and its answer shows the notice.
    if (screen && name == "friend-scan") screen->openScanner();
    // Deleting starts from the friend list, so "friend-delete" opens the list first, then switches
    // to delete mode and touches the second and fourth rows to select them. A row without a cell
    // is skipped.
    if (screen && (name == "friend-list" || name == "friend-delete")) screen->friendlistfun(nullptr);
    if (screen && name == "friend-delete") {
        screen->deleteFriendcall(nullptr);
        engine::TableView* table = screen->getTable(UI_friend::kFriendTableTag);
        for (ssize_t row : {1, 3})
            if (engine::TableViewCell* cell = table->cellAtIndex(row)) screen->tableCellTouched(table, cell);
    }
    engine::Director::getInstance()->pushScene(scene);
}

// The sample mails, newest first once listed: a gift, an unread notice, read and collected ones, and one
// whose title and body are longer than a row.
void fillSampleMail() {
    // The vector holds exactly five records, filled by index; a sixth mail needs a larger size as
    // well. Only the unread gold mail has a nonzero last value, 50.
    std::vector<myMail> mails(5);
    mails[0] = {901, UI_Mail::kGoldMail, "Season reward", "Thanks for playing through the first season.",
                UI_Mail::Mail_Got, 0.f};
    mails[1] = {902, 2, "Arena maintenance tonight",
                "The arena servers restart at midnight for about ten minutes. Matches in progress end early and "
                "every player keeps the gold earned so far. Thank you for your patience while we make the "
                "arena faster for everyone.",
                UI_Mail::Mail_Readed, 0.f};
    mails[2] = {903, 2, "New skins in the shop", "Three new skins are waiting for you in the shop this week.",
                UI_Mail::Mail_UnRead, 0.f};
    mails[3] = {904, 2, "A much longer title than the row has room for", "Short body.", UI_Mail::Mail_Readed, 0.f};
    mails[4] = {905, UI_Mail::kGoldMail, "Welcome gift", "Welcome to the arena! Here is some gold to start with.",
                UI_Mail::Mail_UnRead, 50.f};
    SnakeManager::getInstance()->setMyMail(mails);
}

// Money and mails are set before the scene is created; the two variants then open one mail through
// mailStatus().
void showMail(UI_MainMenu* menu, const std::string& name) {
    SnakeManager::getInstance()->setMoney(kSampleGold);
    fillSampleMail();
    engine::Scene* scene = UI_Mail::createScene(menu->getButtonBar());
    UI_Mail* screen = firstLayer<UI_Mail>(scene);
    if (screen && name == "mail-gold") screen->mailStatus(0);
    if (screen && name == "mail-text") screen->mailStatus(3);
    pushScreen(scene, UI_Mail::kSceneTag);
}

constexpr int kSampleShareTotal = 128;
constexpr int kSampleShareToday = 3;

// Creates no scene itself: the button bar receives the sample totals as the server's answer to a
// share request and does the rest.
void showShare(UI_MainMenu* menu) {
    SnakeManager::getInstance()->setUserid(kSampleOwnId);
    SnakeManager::getInstance()->setMoney(kSampleGold);
    Snake::RspShareAward resp;
    resp.set_totalgold(kSampleShareTotal);
    resp.set_todaygold(kSampleShareToday);
    menu->getButtonBar()->onRspShareAward(UI_Button::kShareAnswerId, &resp);
}

}  // namespace

// Also returns false for a name that matches no branch.
bool showLobbyScreen(const std::string& name) {
    UI_MainMenu* menu = runningMenu();
    if (!menu) return false;
    menu->removeChildByTag(UI_MainMenu::kConnectionNoticeTag);
    if (name == "settings") {
        menu->getButtonBar()->settingButton(nullptr);
    } else if (name == "rules" || name == "rules2" || name == "rules3") {
        engine::Scene* scene = UI_Rule::createScene();
        scene->setTag(UI_Button::kRuleSceneTag);
        auto* rule = dynamic_cast<UI_Rule*>(scene->getChildren()[0]);
        // Pages count from 0, so "rules2" asks for page 1 and "rules3" for page 2, while "rules"
        // keeps the page the scene opens with.
        if (rule && name != "rules") rule->showPage(name == "rules2" ? 1 : 2);
        engine::Director::getInstance()->pushScene(scene);
    } else if (name == "notice") {
        UI_Notice* notice = UI_Notice::create();
        notice->noticeInit(UI_Notice::kPlainText, CommStr::getCommStr()->getStr(kWaitingText, CommStr::kSettingTable));
        menu->addChild(notice, kPreviewZ);
    } else if (name == "quit") {
        // Goes through the menu's own Back key handler, so the preview shows what that key brings
        // up.
        menu->onKeyReleased(engine::KeyCode::Back, nullptr);
    } else if (name == "purchase") {
        UI_Notice* notice = UI_Notice::create();
        // The callback is empty, so confirming in the preview buys nothing through it.
        notice->noticeShopBtInit([] {});
        menu->addChild(notice, kPreviewZ);
    } else if (name == "invite") {
        // The notice is given just an id, so the friend with that id has to be in the list
        // beforehand.
        addSampleFriend(kSampleFriendId, 1);
        UI_Notice* notice = UI_Notice::create();
        notice->noticeSportWait(kSampleFriendId);
        menu->addChild(notice, kPreviewZ);
    } else if (name == "sport-room" || name == "sport-invite") {
        showSportRoom(name == "sport-invite");
    } else if (name == "shop" || name == "shop-effects" || name == "shop-buy") {
        showShop(menu, name);
    } else if (name == "rank") {
        showRank();
    } else if (name == "profile" || name == "profile-edit") {
        showProfile(menu, name == "profile-edit");
    } else if (name.rfind("friend", 0) == 0) {
        // A prefix test: rfind() from position 0 can match at the start alone, so "friend-list"
        // and every other name beginning with "friend" come here.
        showFriends(name);
    } else if (name == "mail" || name == "mail-gold" || name == "mail-text") {
        showMail(menu, name);
    } else if (name == "share") {
        showShare(menu);
    } else {
        return false;
    }
    return true;
}

}  // namespace desktop

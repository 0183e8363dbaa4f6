/*
 * Draws the room where players gather before a match and keeps it in step with the server.
 * Handlers registered with SnakeManager feed it: arrivals and departures go through reqHeadimg,
 * which moves seats between a free list and a map from user id to seat, and the ready and portrait
 * handlers then look seats up in that map. The player's own ready state is a toggle tied to a
 * one-second countdown that presses the button itself when it runs out. The room id learned from
 * the arrivals broadcast goes into every ready message sent back. The layer ends by replacing the
 * scene, either with the main menu on cancel or with the play scene once the room message comes.
 */
#include "UI/UI_Sport_Wait.h"

#include <algorithm>

#include "PlayScene.h"
#include "UI/LobbyWidgets.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "game/PlayRank.h"
#include "platform/HttpGetImg.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"
#include "engine/widget/TableViewCell.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

// Ids 6, 25, 3 and 37 are listened for and 26 is sent. An id that gets a handler here also belongs
// in the list in onExit, which unregisters them one by one.
constexpr unsigned short kWaitUserId = 6;
constexpr unsigned short kUserReadyId = 25;
constexpr unsigned short kRoomInitId = 3;
constexpr unsigned short kReqImReadyId = 26;
constexpr unsigned short kPortraitId = 37;

constexpr const char* kBackground = "main/background.png";
constexpr uint8_t kBackgroundOpacity = 125;
constexpr const char* kPanelImage = "notice.png";
constexpr const char* kTitleImage = "friend/accept.png";
const engine::Rect kTitleRect(0.f, 0.f, 94.f, 37.f);
const engine::Size kTitleSize(598.f, 50.f);
const Vec2 kTitlePos(300.f, 415.f);
constexpr float kTitleTextX = 10.f;
constexpr const char* kCloseImage = "share/button/close_btn2.png";

constexpr const char* kSeatImage = "main/head.png";
// Seats are handed out from the end of this list, so its order decides who sits where: the first
// arrival gets (480, 180) and the sixth gets (120, 320). The list needs kSeats entries, as a
// missing one would put a seat at (0, 0).
const Vec2 kSeatCentres[UI_Sport_Wait::kSeats] = {{120.f, 320.f}, {300.f, 320.f}, {480.f, 320.f},
                                                  {120.f, 180.f}, {300.f, 180.f}, {480.f, 180.f}};
// Measured from the bottom edge of the seat picture, so a negative value hangs the name under it.
constexpr float kNameBelowSeat = -20.f;
constexpr float kNameFont = 24.f;
const engine::Color3B kNameColor(111, 111, 111);
constexpr float kAvatarScale = 0.95f;
constexpr int kAvatarZ = 2;
constexpr const char* kReadyImage = "ready.png";
const Vec2 kReadyPos(74.f, 16.f);
// Above kAvatarZ, so the mark stays visible when a portrait arrives after the player has become
// ready.
constexpr int kReadyZ = 3;

const engine::Size kButtonSize(158.f, 42.f);
constexpr float kButtonY = 60.f;
constexpr float kButtonFont = 26.f;

constexpr float kDigitHalfGap = 14.f;
constexpr float kDigitsBelowTop = 70.f;
constexpr int kDigitZ = 10;

constexpr const char* kInvitePanelImage = "account/whitebackground.png";
const engine::Size kInvitePanelSize(304.f, 603.f);
const Vec2 kInvitePanelPos(0.f, 80.f);
const engine::Size kTableSize(290.f, 550.f);
const Vec2 kTablePos(5.f, 10.f);
const engine::Size kRowSize(290.f, 60.f);
constexpr const char* kRowImage = "friend/1.png";
const engine::Size kRowBackSize(280.f, 58.f);
const Vec2 kRowBackPos(5.f, 30.f);
constexpr float kRowNameX = 10.f;
constexpr float kRowFont = 26.f;
constexpr const char* kRowButtonImage = "share/button/green9btn.png";
const engine::Rect kRowButtonInsets(10.f, 10.f, 5.f, 5.f);
const engine::Size kRowButtonSize(57.f, 37.f);
constexpr float kRowButtonX = 230.f;
constexpr int kInvitePanelZ = 20;

constexpr int kTitleText = 129;
constexpr int kEmptySeatText = 130;
constexpr int kReadyText = 131;
constexpr int kCancelReadyText = 132;
constexpr int kAskText = 144;
constexpr int kInviteText = 148;

// Higher than the invite panel at 20 and the digits at 10, so the quit notice covers both.
constexpr int kQuitZ = 100;
constexpr int kSportRoomType = 2;
// Goes along with an empty nickname when a player leaves. reqHeadimg returns before it would build
// a picture name from it.
constexpr int kLeftSkin = -1;

}  // namespace

engine::Scene* UI_Sport_Wait::CreateScene() {
    engine::Scene* scene = engine::Scene::create();
    if (UI_Sport_Wait* layer = UI_Sport_Wait::create()) scene->addChild(layer);
    return scene;
}

bool UI_Sport_Wait::init() {
    if (!engine::Layer::init()) return false;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    LobbyWidgets::swallowTouches(this);

    // Registered here rather than in onEnter, so arrivals can be seated as soon as the layer is
    // built, before its scene is on stage.
    SnakeManager::getInstance()->regMsgHandler(
        kWaitUserId, [this](unsigned short id, google::protobuf::Message* m) { OnRspWaitUser(id, m); });

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setAnchorPoint(Vec2());
        background->setPosition(0, 0);
        // A visible area of another shape than the picture is still covered, cropped at the top or right.
        const engine::Size size = background->getContentSize();
        // The larger of the two ratios covers both directions, and the floor of 1 keeps the
        // picture from shrinking. A 1200 x 640 view over a 960 x 640 picture gives max(1.25, 1) =
        // 1.25, so the picture becomes 1200 x 800 and the top 160 are cut off. The size test
        // avoids dividing by zero.
        if (size.width > 0 && size.height > 0)
            background->setScale(std::max(1.f, std::max(visible.width / size.width, visible.height / size.height)));
        background->setOpacity(kBackgroundOpacity);
        addChild(background);
    }
    _panel = LobbyWidgets::nineSlice(kPanelImage, engine::Rect(), engine::Size(kPanelWidth, kPanelHeight));
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(_panel, 1);

    engine::Node* title = engine::Scale9Sprite::create(kTitleImage, kTitleRect, engine::Rect());
    if (!title) title = engine::Node::create();
    title->setContentSize(kTitleSize);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(kTitlePos);
    _panel->addChild(title);
    engine::Label* titleText = LobbyWidgets::label(LobbyWidgets::text(kTitleText), kButtonFont, engine::Color3B::WHITE);
    titleText->setAnchorPoint(Vec2(0.f, 0.5f));
    titleText->setPosition(kTitleTextX, kTitleSize.height / 2);
    title->addChild(titleText);
    engine::MenuItemSprite* close = LobbyWidgets::imageButton(kCloseImage, [this](engine::Ref* s) { CancelCall(s); });
    close->setPosition(kTitleSize.width, kTitleSize.height - 2);
    engine::Menu* titleMenu = engine::Menu::create(close);
    titleMenu->setPosition(Vec2());
    title->addChild(titleMenu, 1);

    for (const Vec2& centre : kSeatCentres) {
        engine::Sprite* seat = engine::Sprite::create(kSeatImage);
        // A blank sprite stands in for a picture that fails to load, so the seat still exists to
        // carry a name and an avatar.
        if (!seat) seat = engine::Sprite::create();
        seat->setPosition(centre);
        _panel->addChild(seat);
        engine::Label* name = LobbyWidgets::label(LobbyWidgets::text(kEmptySeatText), kNameFont, kNameColor);
        name->setPosition(seat->getContentSize().width / 2, kNameBelowSeat);
        // reqHeadimg finds the label again by this tag and gives up on the seat if it is not
        // there.
        seat->addChild(name, 1, kNameTag);
        // _seatOrder keeps the layout order, while _freeSeats is used as a stack that shrinks and
        // grows as players come and go.
        _seatOrder.push_back(seat);
        _freeSeats.push_back(seat);
    }

    schedule(&UI_Sport_Wait::constraintReady, 1.0f);

    auto* ready = LobbyWidgets::sliceButton(kTitleImage, engine::Rect(), kButtonSize, "", kButtonFont,
                                            [this](engine::Ref* s) { readycall(s); });
    _readyLabel = LobbyWidgets::label(LobbyWidgets::text(kReadyText), kButtonFont, engine::Color3B::WHITE);
    _readyLabel->setPosition(kButtonSize.width / 2, kButtonSize.height / 2);
    ready->addChild(_readyLabel, 1);
    ready->setPosition(kPanelWidth / 3, kButtonY);
    auto* invite = LobbyWidgets::sliceButton(kTitleImage, engine::Rect(), kButtonSize, LobbyWidgets::text(kInviteText),
                                             kButtonFont, [this](engine::Ref* s) { friendInviteBack(s); });
    invite->setPosition(2 * kPanelWidth / 3, kButtonY);
    _readyButton = ready;
    _inviteButton = invite;
    engine::Menu* menu = engine::Menu::create(ready, invite);
    menu->setPosition(Vec2());
    _panel->addChild(menu, 1);

    _ready = false;
    // The digits start as 1 and 5, reading 15 until the first tick of constraintReady redraws them
    // from _countdown.
    _tens = engine::Sprite::create(PlayRank::kDigitStrip, PlayRank::digitRect(1));
    _units = engine::Sprite::create(PlayRank::kDigitStrip, PlayRank::digitRect(5));
    if (!_tens) _tens = engine::Sprite::create();
    if (!_units) _units = engine::Sprite::create();
    _tens->setPosition(visible.width / 2 - kDigitHalfGap, visible.height - kDigitsBelowTop);
    _units->setPosition(visible.width / 2 + kDigitHalfGap, visible.height - kDigitsBelowTop);
    addChild(_tens, kDigitZ);
    addChild(_units, kDigitZ);
    return true;
}

// These handlers capture this, as does the one from init, so they must be gone before the layer is
// destroyed; onExit sees to that.
void UI_Sport_Wait::onEnter() {
    engine::Layer::onEnter();
    SnakeManager* manager = SnakeManager::getInstance();
    manager->regMsgHandler(kUserReadyId, [this](unsigned short id, google::protobuf::Message* m) { OnRspReady(id, m); });
    manager->regMsgHandler(kRoomInitId, [this](unsigned short id, google::protobuf::Message* m) { onRoomInit(id, m); });
    manager->regMsgHandler(kPortraitId, [this](unsigned short id, google::protobuf::Message* m) { onRspPortait(id, m); });
}

void UI_Sport_Wait::onExit() {
    SnakeManager* manager = SnakeManager::getInstance();
    for (unsigned short id : {kWaitUserId, kUserReadyId, kRoomInitId, kPortraitId}) manager->unregMsgHandler(id);
    engine::Layer::onExit();
}

engine::Sprite* UI_Sport_Wait::seatOf(int userId) const {
    auto found = _seated.find(userId);
    return found == _seated.end() ? nullptr : found->second;
}

// Looks up the seat of a user and, with takeFree, falls back to the last free one. The free seat
// is only looked at, not taken: it stays on the list until reqHeadimg pops it. The result is null
// for an unknown user when takeFree is false or no seat is left.
engine::Sprite* UI_Sport_Wait::findSeat(int userId, bool takeFree) {
    _currentSeat = seatOf(userId);
    if (!_currentSeat && takeFree && !_freeSeats.empty()) _currentSeat = _freeSeats.back();
    return _currentSeat;
}

// Seats a player, refreshes one already seated, or frees the seat when the nickname is empty. With
// all six seats free, a new user gets the one at (480, 180); if that user leaves, the seat goes
// back on the end of the list and the next arrival gets it again. A new player who finds no free
// seat is ignored.
void UI_Sport_Wait::reqHeadimg(int userId, int skinId, const std::string& nickname) {
    // Must be read before findSeat, whose result does not tell a seat the user already holds from
    // a free one.
    const bool seated = seatOf(userId) != nullptr;
    // A player who leaves without a seat frees nothing.
    if (nickname.empty() && !seated) return;
    engine::Sprite* seat = findSeat(userId, true);
    if (!seat) return;
    auto* name = dynamic_cast<engine::Label*>(seat->getChildByTag(kNameTag));
    if (!name) return;
    while (seat->getChildByTag(kAvatarTag)) seat->removeChildByTag(kAvatarTag);
    // The departing player's ready mark goes too, or the next player in this seat would appear
    // ready.
    if (nickname.empty()) {
        name->setString(LobbyWidgets::text(kEmptySeatText));
        seat->removeChildByTag(kReadyTag);
        _seated.erase(userId);
        _freeSeats.push_back(seat);
        return;
    }
    name->setString(nickname);
    if (!seated) {
        // Removes exactly the seat findSeat returned, because that was the back of the list and
        // nothing has changed the list since. A seated player skips this, otherwise a repeated
        // broadcast would use up a second seat.
        _freeSeats.pop_back();
        _seated[userId] = seat;
    }
    // The skin picture fills the seat until the portrait asked for below arrives. The portrait is
    // added under the same tag, so a seat can hold two such children, which is why the clearing
    // loop above runs until none is left.
    if (engine::Sprite* avatar = engine::Sprite::create("account/" + std::to_string(skinId) + ".png")) {
        avatar->setScale(kAvatarScale);
        avatar->setAnchorPoint(Vec2());
        seat->addChild(avatar, kAvatarZ, kAvatarTag);
    }
    SnakeManager::getInstance()->reqPortrait({userId}, {0});
}

void UI_Sport_Wait::OnRspWaitUser(unsigned short, google::protobuf::Message* message) {
    auto* wait = dynamic_cast<Snake::BroadWaitUser*>(message);
    if (!wait) return;
    // A player missing from the broadcast keeps the seat; it is an entry with an empty nickname
    // that frees one.
    for (const Snake::Player& player : wait->player()) reqHeadimg(player.userid(), player.curskin(), player.nickname());
    // Without a room id in the message the earlier one stays in force, and sendmsg goes on using
    // it.
    if (wait->has_roomid()) {
        _roomId = wait->roomid();
        SnakeManager::getInstance()->setRoom(_roomId, kSportRoomType);
    }
}

void UI_Sport_Wait::OnRspReady(unsigned short, google::protobuf::Message* message) {
    auto* ready = dynamic_cast<Snake::BroadUserReady*>(message);
    if (!ready) return;
    // The two lists go pairwise; entries of the longer one beyond the other are ignored.
    const int count = std::min(ready->userid_size(), ready->ifready_size());
    for (int i = 0; i < count; ++i) {
        const int userId = ready->userid(i);
        // A negative value means the player left, a positive one ready and zero not ready. Leaving
        // shares the path of an empty nickname, so the seat is freed in one place.
        if (ready->ifready(i) < 0)
            reqHeadimg(userId, kLeftSkin, "");
        else if (ready->ifready(i) > 0)
            setReady(userId);
        else
            setUnReady(userId);
    }
}

// Works from the server's broadcast: readycall does not mark the player's own seat. A repeated
// ready adds no second mark, and a user without a seat is ignored.
void UI_Sport_Wait::setReady(int userId) {
    engine::Sprite* seat = seatOf(userId);
    if (!seat || seat->getChildByTag(kReadyTag)) return;
    if (engine::Sprite* mark = engine::Sprite::create(kReadyImage)) {
        mark->setPosition(kReadyPos);
        seat->addChild(mark, kReadyZ, kReadyTag);
    }
}

void UI_Sport_Wait::setUnReady(int userId) {
    if (engine::Sprite* seat = seatOf(userId)) seat->removeChildByTag(kReadyTag);
}

void UI_Sport_Wait::addAvatar(engine::Sprite* seat, engine::Sprite* avatar) {
    engine::Sprite* masked = HttpGetImg::maskedSprite(avatar);
    // With no masked picture the seat keeps the skin picture it already shows.
    if (!masked) return;
    masked->setScale(kAvatarScale);
    masked->setAnchorPoint(Vec2());
    seat->addChild(masked, kAvatarZ, kAvatarTag);
}

void UI_Sport_Wait::onRspPortait(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspPortrait*>(message);
    if (!answer) return;
    const int count = std::min(answer->userid_size(), answer->portrait_size());
    for (int i = 0; i < count; ++i) {
        // An answer for a player who has left since it was asked for belongs to no seat.
        engine::Sprite* seat = findSeat(answer->userid(i), false);
        if (!seat) continue;
        const Snake::UserPortrait& portrait = answer->portrait(i);
        // Picture bytes take precedence over a portrait id, and an empty byte field counts as
        // absent. Bytes that cannot be decoded do not fall back to the id; the skin picture then
        // stays.
        if (portrait.has_portrait() && !portrait.portrait().empty()) {
            auto* texture = engine::Texture2D::create();
            const std::string& bytes = portrait.portrait();
            if (texture && texture->initWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                addAvatar(seat, engine::Sprite::createWithTexture(texture));
        } else if (portrait.has_portraitid()) {
            if (engine::Sprite* avatar = engine::Sprite::create("account/" + std::to_string(portrait.portraitid()) + ".png")) {
                avatar->setScale(kAvatarScale);
                avatar->setAnchorPoint(Vec2());
                seat->addChild(avatar, kAvatarZ, kAvatarTag);
            }
        }
    }
}

// Splits the seconds into two digits: 15 gives 1 and 5, and 7 gives 0 and 7. The count may have
// dropped to -1, hence the clamp to 0. A start value of 100 or more would ask for a tens digit
// above 9.
void UI_Sport_Wait::showCountdown() {
    const int shown = std::max(0, _countdown);
    _tens->setTextureRect(PlayRank::digitRect(shown / 10));
    _units->setTextureRect(PlayRank::digitRect(shown % 10));
}

// Toggles the ready state, from the button or from the countdown with a null sender. The countdown
// runs only while the player is not ready: becoming ready hides the digits and stops the timer,
// and cancelling starts again from kCountdownStart.
void UI_Sport_Wait::readycall(engine::Ref*) {
    if (!_ready) {
        _readyLabel->setString(LobbyWidgets::text(kCancelReadyText));
        _ready = true;
        sendmsg(kReady);
        _tens->setVisible(false);
        _units->setVisible(false);
        unschedule(&UI_Sport_Wait::constraintReady);
        return;
    }
    _readyLabel->setString(LobbyWidgets::text(kReadyText));
    _ready = false;
    sendmsg(kNotReady);
    _countdown = kCountdownStart;
    showCountdown();
    _tens->setVisible(true);
    _units->setVisible(true);
    schedule(&UI_Sport_Wait::constraintReady, 1.0f);
}

void UI_Sport_Wait::constraintReady(float) {
    --_countdown;
    // Fires at -1 rather than 0, so the 0 stays on screen for a full second. The timer is
    // scheduled only while _ready is false, so this call can only switch to ready, which also
    // unschedules the timer.
    if (_countdown < 0) readycall(nullptr);
    showCountdown();
}

void UI_Sport_Wait::sendmsg(int ifready) {
    SnakeManager* manager = SnakeManager::getInstance();
    Snake::ReqImReady request;
    request.set_userid(manager->getUserId());
    // The room id comes from OnRspWaitUser, so a message sent before that broadcast carries the
    // member's initial value.
    request.set_roomid(_roomId);
    request.set_ifready(ifready);
    manager->sendRequest(kReqImReadyId, request);
}

void UI_Sport_Wait::CancelCall(engine::Ref*) {
    // Sent before the scene changes, while this layer still holds the room id.
    sendmsg(kLeaving);
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(UI_MainMenu::kMenuSceneTag);
    engine::Director::getInstance()->replaceScene(menu);
}

void UI_Sport_Wait::friendInviteBack(engine::Ref*) {
    // A second press while the panel is open would build another one and overwrite the pointer
    // that friendListClose needs to remove the first.
    if (_invitePanelOpen) return;
    _invitePanelOpen = true;
    _invitePanel = LobbyWidgets::nineSlice(kInvitePanelImage, LobbyWidgets::kPanelInsets, kInvitePanelSize);
    _invitePanel->setAnchorPoint(Vec2());
    _invitePanel->setPosition(kInvitePanelPos);
    addChild(_invitePanel, kInvitePanelZ);
    engine::MenuItemSprite* close = LobbyWidgets::imageButton(kCloseImage, [this](engine::Ref* s) { friendListClose(s); });
    close->setPosition(kInvitePanelSize.width, kInvitePanelSize.height);
    engine::Menu* menu = engine::Menu::create(close);
    menu->setPosition(Vec2());
    _invitePanel->addChild(menu, 1);

    // Copies the friends who are online at this moment. The list is not touched again until the
    // panel is reopened, so the row numbers held by the buttons keep pointing at the same friends.
    // It has to be filled before reloadData asks for the row count.
    _inviteList.clear();
    for (const auto& entry : SnakeManager::getInstance()->getFriends())
        if (entry->online) _inviteList.push_back(*entry);

    _tableView = engine::TableView::create(this, kTableSize);
    _tableView->setDelegate(this);
    _tableView->setDirection(engine::TableView::Direction::VERTICAL);
    _tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    _tableView->setPosition(kTablePos);
    _invitePanel->addChild(_tableView);
    _tableView->reloadData(false);
}

void UI_Sport_Wait::friendListClose(engine::Ref*) {
    _invitePanelOpen = false;
    if (_invitePanel) _invitePanel->removeFromParentAndCleanup(true);
    // Both pointers are cleared because the table is a child of the panel and goes with it.
    _invitePanel = nullptr;
    _tableView = nullptr;
}

engine::Size UI_Sport_Wait::cellSizeForTable(engine::TableView*) { return kRowSize; }

ssize_t UI_Sport_Wait::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(_inviteList.size());
}

engine::TableViewCell* UI_Sport_Wait::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A recycled cell still carries the name and button of its former row, and that button would
    // invite the wrong friend, so the content is rebuilt each time.
    cell->removeAllChildrenWithCleanup(true);
    if (idx < 0 || idx >= static_cast<ssize_t>(_inviteList.size())) return cell;

    engine::Node* back = LobbyWidgets::nineSlice(kRowImage, LobbyWidgets::kPanelInsets, kRowBackSize);
    back->setAnchorPoint(Vec2(0.f, 0.5f));
    back->setPosition(kRowBackPos);
    cell->addChild(back);
    engine::Label* name = LobbyWidgets::label(_inviteList[idx].name, kRowFont, engine::Color3B::BLACK);
    name->setAnchorPoint(Vec2(0.f, 0.5f));
    name->setPosition(kRowNameX, kRowBackSize.height / 2);
    back->addChild(name);
    // The button remembers its row number rather than the friend, and reqFriendInvite checks it
    // against the list again when pressed.
    auto* ask = LobbyWidgets::sliceButton(kRowButtonImage, kRowButtonInsets, kRowButtonSize,
                                          LobbyWidgets::text(kAskText), kRowFont,
                                          [this, idx](engine::Ref* s) { reqFriendInvite(s, idx); });
    ask->setPosition(kRowButtonX, kRowBackSize.height / 2);
    engine::Menu* menu = engine::Menu::create(ask);
    menu->setPosition(Vec2());
    back->addChild(menu, 1);
    return cell;
}

void UI_Sport_Wait::reqFriendInvite(engine::Ref*, ssize_t row) {
    if (row < 0 || row >= static_cast<ssize_t>(_inviteList.size())) return;
    SnakeManager::getInstance()->ReqInviteFrid(_inviteList[row].friendid, Snake::ReqInvOut);
}

void UI_Sport_Wait::onRoomInit(unsigned short, google::protobuf::Message* message) {
    auto* room = dynamic_cast<Snake::RoomInit*>(message);
    if (!room) return;
    // The room is recorded before the play scene is built, replacing the id and type set while
    // waiting.
    SnakeManager::getInstance()->setRoom(room->roomid(), room->roomtype());
    endlessPlay(room);
}

void UI_Sport_Wait::endlessPlay(Snake::RoomInit* room) {
    engine::Scene* scene = PlayScene::createScene(room);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

void UI_Sport_Wait::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    if (event) event->stopPropagation();
    // Repeated presses of the back key do not stack notices, since the tag shows that one is
    // already up.
    if (getChildByTag(kQuitNoticeTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kQuitZ, kQuitNoticeTag);
}

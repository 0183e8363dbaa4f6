/*
 * Builds the mode menu and turns each button press into either a local match or a room request. A
 * local press names the player if needed and replaces the scene directly. An online press checks
 * the connection, resets the manager's room and sends the request; the reply arrives through a
 * message handler that is registered only while the layer is on stage, and leads on to the match
 * scene. The sport press moves to its waiting scene without staying for a reply. The wait notice
 * is found again by its tag alone.
 */
#include "UI/UI_Room.h"

#include <algorithm>

#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/LobbyWidgets.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Sport_Wait.h"
#include "net/SnakeManager.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {

constexpr const char* kBackground = "main/background.png";
constexpr const char* kOfflineNickname = "Player";
// Offsets from the middle of the visible area, with y upwards. On a 1280 by 720 view the
// single-player row is centred at y = 360 + 138 = 498, the online row at 360 - 40 = 320 and the
// sport button at 410, about midway between the rows.
constexpr float kSingleRowAboveMiddle = 138.f;
constexpr float kOnlineRowBelowMiddle = 40.f;
constexpr float kSportAboveMiddle = 50.f;
constexpr int kMenuZ = 1;
constexpr int kWaitingText = 56;
constexpr int kNotConnectedText = 89;

constexpr int kOnlineEndless = 0;
constexpr int kOnlineLimit = 1;
constexpr int kSport = 2;
// Stored as the room id from the moment of a request until onRoomInit puts the real id in its
// place.
constexpr int kNoRoom = -1;
constexpr int kPlainNotice = 1;

// Anchored at the lower-left corner, placed so that its centre is at `centre`.
void placeByCentre(engine::MenuItemSprite* item, const Vec2& centre) {
    const engine::Size size = item->getContentSize();
    // With this anchor the position is the item's corner, so half the size is taken off the
    // centre: a 200 by 100 button centred at (320, 498) goes to (220, 448).
    item->setAnchorPoint(Vec2());
    item->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
}

}  // namespace

bool UI_Room::roomInit() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        // Covers a visible area wider or taller than the picture, cropping rather than leaving bars.
        const engine::Size size = background->getContentSize();
        // The larger ratio wins: a 1280 by 720 picture on a 1280 by 960 view is scaled by 1.33 and
        // loses part of its sides. An empty picture keeps its scale, which avoids a division by
        // zero.
        if (size.width > 0 && size.height > 0) background->setScale(std::max(w / size.width, h / size.height));
        background->setPosition(w / 2, h / 2);
        addChild(background);
    }

    _singleEndless = LobbyWidgets::imageButton("main/single_endlessmodel.png",
                                               [this](engine::Ref* sender) { singleEndlessCallback(sender); });
    _singleLimit = LobbyWidgets::imageButton("main/single_limitmodel.png",
                                             [this](engine::Ref* sender) { singleLimitCallback(sender); });
    _endless = LobbyWidgets::imageButton("main/endlessmodel.png", [this](engine::Ref* sender) { endlessCallback(sender); });
    _limit = LobbyWidgets::imageButton("main/limitmodel.png", [this](engine::Ref* sender) { limitCallback(sender); });
    _sport = LobbyWidgets::imageButton("main/sportmodel.png", [this](engine::Ref* sender) { sportCallback(sender); });
    placeByCentre(_singleEndless, Vec2(w / 4, h / 2 + kSingleRowAboveMiddle));
    placeByCentre(_singleLimit, Vec2(w / 2, h / 2 + kSingleRowAboveMiddle));
    placeByCentre(_endless, Vec2(w / 4, h / 2 - kOnlineRowBelowMiddle));
    placeByCentre(_limit, Vec2(w / 2, h / 2 - kOnlineRowBelowMiddle));
    placeByCentre(_sport, Vec2(3 * w / 4, h / 2 + kSportAboveMiddle));

    engine::Menu* menu = engine::Menu::create(_singleEndless, _singleLimit, _endless, _limit, _sport);
    menu->setContentSize(getContentSize());
    // At the origin, so the button positions set above can be read as layer coordinates.
    menu->setPosition(Vec2());
    addChild(menu, kMenuZ);
    return true;
}

void UI_Room::onEnter() {
    engine::Layer::onEnter();
    // Back from a screen pushed over the menu while a room was being asked for (the bar stays usable under
    // the wait): a room that came meanwhile was not heard here, so the wait would never end and would keep
    // every mode button covered. The menu is given back; a room that still comes is entered all the same.
    removeChildByTag(kWaitNoticeTag);
    // The handler captures this layer, so it has to be paired with the removal in onExit.
    // Registering here rather than in roomInit also restores it each time the menu comes back on
    // stage.
    SnakeManager::getInstance()->regMsgHandler(
        kRoomInitId, [this](unsigned short id, google::protobuf::Message* message) { onRoomInit(id, message); });
}

void UI_Room::onExit() {
    SnakeManager::getInstance()->unregMsgHandler(kRoomInitId);
    engine::Layer::onExit();
}

bool UI_Room::refuseOffline() {
    if (SnakeManager::getInstance()->getWebsocketConnected()) return false;
    // The request would be dropped unsent and the wait would never end: say so for a moment instead.
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(UI_Notice::kSelfClosingText, LobbyWidgets::text(kNotConnectedText));
    // Has a tag of its own, so removing the wait notice by tag in onEnter or onRoomInit leaves
    // this one alone.
    addChild(notice, kWaitNoticeZ, kOfflineNoticeTag);
    return true;
}

void UI_Room::requestRoom(int roomType) {
    if (refuseOffline()) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(kPlainNotice, LobbyWidgets::text(kWaitingText));
    addChild(notice, kWaitNoticeZ, kWaitNoticeTag);
    SnakeManager* manager = SnakeManager::getInstance();
    // The reset must come before the request: done later, it could overwrite the id and type that
    // onRoomInit stores from the reply. The notice is already up by then, so the reply has
    // something to remove.
    manager->setRoom(kNoRoom, roomType);
    manager->requestEnterRoom(roomType);
}

void UI_Room::endlessCallback(engine::Ref*) { requestRoom(kOnlineEndless); }

void UI_Room::limitCallback(engine::Ref*) { requestRoom(kOnlineLimit); }

// Asks for the room before changing scene and puts up no wait notice, since the waiting scene
// takes over the view. Once this layer leaves the stage, onExit has dropped its handler, so
// onRoomInit no longer acts on the reply.
void UI_Room::sportCallback(engine::Ref*) {
    if (refuseOffline()) return;
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setRoom(kNoRoom, kSport);
    manager->requestEnterRoom(kSport);
    engine::Scene* scene = UI_Sport_Wait::CreateScene();
    scene->setTag(kSportSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

void UI_Room::singleEndlessCallback(engine::Ref*) { startSingle(SinglePlayScene::kSingleEndless); }

void UI_Room::singleLimitCallback(engine::Ref*) { startSingle(SinglePlayScene::kSingleTimed); }

void UI_Room::ensurePlayerName() {
    SnakeManager* manager = SnakeManager::getInstance();
    if (manager->getNickName().empty()) manager->setNickname(kOfflineNickname);
}

// Needs neither the connection nor any state of this layer, which is why it can be static. The
// name is settled before the scene is built, so whatever reads it during creation finds it filled.
void UI_Room::startSingle(int roomType) {
    ensurePlayerName();
    engine::Scene* scene = SinglePlayScene::createScene(roomType);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

void UI_Room::onRoomInit(unsigned short, google::protobuf::Message* message) {
    // A null or differently typed message is ignored, and the wait notice then stays up.
    auto* room = dynamic_cast<Snake::RoomInit*>(message);
    if (!room) return;
    removeChildByTag(kWaitNoticeTag);
    // The reply's own id and type replace the provisional ones before the match scene is created,
    // so the manager is up to date while that scene is being built.
    SnakeManager::getInstance()->setRoom(room->roomid(), room->roomtype());
    enterPlay(room);
}

void UI_Room::enterPlay(Snake::RoomInit* room) {
    engine::Scene* scene = PlayScene::createScene(room);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

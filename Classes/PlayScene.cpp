/*
 * Runs the scene layer of a match: snakeData assembles the online one, while the helpers for
 * controls, backdrop, music and the Back key also serve derived scenes. Server messages come in
 * through handlers installed in SnakeManager, are cast to their protobuf type and go on to the map
 * or its food layer. An error or close event puts up a notice and schedules the return to the main
 * menu. A file-wide owner pointer and the listener members record what was installed, so that
 * onExit can take it back.
 */
#include "PlayScene.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "SinglePlayScene.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "game/ControlBt.h"
#include "game/GameValues.h"
#include "game/MapCreate.h"
#include "game/PlayRank.h"
#include "game/foodLayer.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

using engine::Vec2;

namespace {
constexpr int kBackgroundTracks = 4;
const char* const kJoystickBase = "game/circle.png";
const char* const kJoystickKnob = "game/ctrbt.png";
const char* const kSpeedButton = "game/speed.png";
constexpr float kStickInset = 200.f;  // joystick and speed button centres from their screen edge
constexpr float kButtonRowY = 60.f;
constexpr float kBackdropSize = 6000.f;
constexpr float kBackdropOrigin = -1000.f;
const engine::Color4B kBackdropColor(150, 100, 100, 255);
constexpr int kListenerPriority = 1;
// The online room type the control layer is told: its buttons then ask the server.
constexpr int kOnlineControls = game::kOnlineEndlessRoom;

// The layer whose handlers are installed in the client manager, if any.
PlayScene* g_handlerOwner = nullptr;
}  // namespace

// Looping over the array needs it to exist as an object, so before C++17 this definition is
// required to link; the values themselves stay in the class.
constexpr unsigned short PlayScene::kMatchCommands[];

void PlayScene::preloadPictures() {
    // The same constants are passed to the control layer in addControls, so the pictures cached
    // here are the ones a match asks for.
    for (const char* picture : {kJoystickBase, kJoystickKnob, kSpeedButton})
        engine::TextureCache::getInstance().addImage(picture);
    ControlBt::preloadPictures();
}

bool PlayScene::init() {
    if (!engine::Layer::init()) return false;
    // Every random draw of a match comes from lrand48; a new match starts a new sequence.
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    return true;
}

// A failed allocation or a failed init both end in a null result; deleting a null pointer is
// harmless. On success the layer is autoreleased, so the caller must add it to a parent to keep
// it.
PlayScene* PlayScene::create() {
    auto* layer = new (std::nothrow) PlayScene();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

engine::Scene* PlayScene::createScene(Snake::RoomInit* room) {
    engine::Scene* scene = engine::Scene::create();
    if (PlayScene* layer = create()) {
        scene->addChild(layer);
        // The layer joins the scene first, so the listeners, children and timer are set up on a
        // node that already has its parent. If the layer could not be made, the room is not
        // touched and the scene stays empty.
        layer->snakeData(room);
    }
    return scene;
}

void PlayScene::addBackKeyListener() {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) { onKeyReleased(keyCode, event); };
    // This listener is tied to the layer as its scene-graph node, so no member keeps it and onExit
    // does not remove it by hand.
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

ControlBt* PlayScene::addControls(int controlSide, int roomType) {
    float w = engine::Director::getInstance()->getVisibleSize().width;
    ControlBt* control = ControlBt::create(controlSide, roomType);
    _controlBt = control;
    // Side 0 puts the joystick on the left, and any other value mirrors the layout. With a width
    // of 1280 the left layout has the joystick at x 200, the speed button at 1080 and the three
    // property buttons at 990, 1085 and 1180; the mirrored one uses 1080, 200 and 290, 195, 100.
    // Both lists run from the middle towards the edge, so each button keeps its index on either
    // side.
    if (controlSide == 0) {
        control->initBt(kJoystickBase, kJoystickKnob, Vec2(kStickInset, kStickInset));
        control->initSpeedBt(kSpeedButton, Vec2(w - kStickInset, kStickInset));
        control->initProperty({Vec2(w - 290, kButtonRowY), Vec2(w - 195, kButtonRowY), Vec2(w - 100, kButtonRowY)},
                              controlSide);
    } else {
        control->initBt(kJoystickBase, kJoystickKnob, Vec2(w - kStickInset, kStickInset));
        control->initSpeedBt(kSpeedButton, Vec2(kStickInset, kStickInset));
        control->initProperty({Vec2(290, kButtonRowY), Vec2(195, kButtonRowY), Vec2(100, kButtonRowY)}, controlSide);
    }
    addChild(control, game::kControlZ);
    return control;
}

void PlayScene::addBackdrop() {
    engine::LayerColor* backdrop = engine::LayerColor::create(kBackdropColor, kBackdropSize, kBackdropSize);
    // With the anchor ignored the position is the lower-left corner, so the 6000-unit square spans
    // -1000 to 5000 on both axes.
    backdrop->setIgnoreAnchorPointForPosition(true);
    backdrop->setPosition(Vec2(kBackdropOrigin, kBackdropOrigin));
    addChild(backdrop, game::kBackdropZ);
}

void PlayScene::snakeData(Snake::RoomInit* room) {
    // Handlers go in before the map exists, which is why each of them tests _map before using it.
    registerHandlers();

    engine::EventDispatcher* dispatcher = eventDispatcher();
    auto listen = [&](const char* name, std::function<void()> reaction) {
        auto* listener = engine::EventListenerCustom::create(name, [reaction](engine::EventCustom*) { reaction(); });
        // A fixed-priority listener is not bound to any node's lifetime, and two of these
        // reactions capture this layer. The returned pointers are therefore kept in members for
        // onExit to remove.
        dispatcher->addEventListenerWithFixedPriority(listener, kListenerPriority);
        return listener;
    };
    _openListener = listen(SnakeManager::kOpenEvent, [] { engine::log("onOpenEvent  playsScene"); });
    _errorListener = listen(SnakeManager::kErrorEvent, [this] {
        engine::log("onErrorEvent  playsScene");
        connectionLost();
    });
    _closeListener = listen(SnakeManager::kCloseEvent, [this] {
        engine::log("onCloseEvent  playsScene");
        connectionLost();
    });
    addBackKeyListener();

    SettingData settings = SettingData::load();
    addControls(settings.controlSide, kOnlineControls);

    // The HUD comes before the map because mapInit takes a pointer to it.
    _onlineRank = PlayRank::create();
    _onlineRank->rankInit();
    addChild(_onlineRank, game::kHudZ);

    _map = MapCreate::create();
    addChild(_map, game::kMapZ);
    _map->mapInit(room, this, _onlineRank, settings.sound);

    addBackdrop();
    setBgMusic(settings.music);
    schedule(&PlayScene::justTime, kClockPeriod);
}

void PlayScene::registerHandlers() {
    using std::placeholders::_1;
    using std::placeholders::_2;
    SnakeManager* manager = SnakeManager::getInstance();
    // The ids here must match kMatchCommands, since removal walks that array. An id registered
    // here but absent there would leave a handler bound to a layer that may be gone.
    manager->regMsgHandler(10, std::bind(&PlayScene::onRspMove, this, _1, _2));
    manager->regMsgHandler(11, std::bind(&PlayScene::onRspSnakeDie, this, _1, _2));
    manager->regMsgHandler(13, std::bind(&PlayScene::onRspExitRoom, this, _1, _2));
    manager->regMsgHandler(4, std::bind(&PlayScene::onRspEnterRoom, this, _1, _2));
    manager->regMsgHandler(8, std::bind(&PlayScene::onRspFood, this, _1, _2));
    manager->regMsgHandler(7, std::bind(&PlayScene::onRspSnakeEat, this, _1, _2));
    manager->regMsgHandler(35, std::bind(&PlayScene::onBroadAllTimeUp, this, _1, _2));
    manager->regMsgHandler(28, std::bind(&PlayScene::onBroadShotBullet, this, _1, _2));
    manager->regMsgHandler(38, std::bind(&PlayScene::onBulletBoomPoint, this, _1, _2));
    // The latest layer to register becomes the owner. If match A registers and then match B does,
    // A's exit finds B here and leaves B's handlers in place.
    g_handlerOwner = this;
}

void PlayScene::unregisterHandlers() {
    if (g_handlerOwner != this) return;
    SnakeManager* manager = SnakeManager::getInstance();
    for (unsigned short id : kMatchCommands) manager->unregMsgHandler(id);
    g_handlerOwner = nullptr;
}

void PlayScene::justTime(float) { SnakeManager::getInstance()->requestJustTime(); }

void PlayScene::connectionLost() {
    // An error and a close of the same loss give one notice and one return.
    if (getChildByTag(kLostConnectionNoticeTag)) return;
    if (UI_Notice* notice = UI_Notice::create()) {
        notice->noticeInit(UI_Notice::kDimmedText, CommStr::getCommStr()->getStr(kLostConnectionText, 0));
        addChild(notice, kLostConnectionNoticeZ, kLostConnectionNoticeTag);
    }
    // The return is scheduled whether or not the notice could be made, so a missing notice does
    // not strand the player in a dead match.
    scheduleOnce(&PlayScene::replaceScene, kLostConnectionDelay);
}

// This handler and those below receive the protobuf base class. The cast gives null for a message
// of another type, which is then dropped, as is one that arrives while there is no map.
void PlayScene::onRspMove(unsigned short, google::protobuf::Message* message) {
    if (auto* move = dynamic_cast<Snake::BroadMove*>(message))
        if (_map) _map->syncSnake(move);
}

void PlayScene::onRspSnakeDie(unsigned short, google::protobuf::Message* message) {
    if (auto* die = dynamic_cast<Snake::BroadSnakeDie*>(message))
        if (_map) _map->snakeDie(die);
}

void PlayScene::onRspExitRoom(unsigned short, google::protobuf::Message* message) {
    if (auto* exit = dynamic_cast<Snake::BroadExitRoom*>(message))
        if (_map) _map->snakeExit(exit);
}

void PlayScene::onRspEnterRoom(unsigned short, google::protobuf::Message* message) {
    if (auto* enter = dynamic_cast<Snake::BroadEnterRoom*>(message))
        if (_map) _map->newSnake(enter);
}

void PlayScene::onRspFood(unsigned short, google::protobuf::Message* message) {
    // Food messages need a second test, because the map may not have its food layer yet.
    if (auto* food = dynamic_cast<Snake::BroadFood*>(message))
        if (_map && _map->getFoodLayer()) _map->getFoodLayer()->refreshFood(food);
}

void PlayScene::onRspSnakeEat(unsigned short, google::protobuf::Message* message) {
    if (auto* eat = dynamic_cast<Snake::BroadSnakeEat*>(message))
        if (_map && _map->getFoodLayer()) _map->getFoodLayer()->eatFood(eat);
}

void PlayScene::onBroadAllTimeUp(unsigned short, google::protobuf::Message* message) {
    if (auto* timeUp = dynamic_cast<Snake::BroadAllTimeUp*>(message))
        if (_map) _map->snakeTimeUp(timeUp);
}

void PlayScene::onBroadShotBullet(unsigned short, google::protobuf::Message* message) {
    auto* shot = dynamic_cast<Snake::BroadShotBullet*>(message);
    if (!shot || !_map) return;
    // The map takes plain values here rather than the message, so the start and end points are
    // turned into vectors first.
    const Snake::Bullet& b = shot->bullet();
    _map->bulletAttack(b.userid(), Vec2(b.now_position().x(), b.now_position().y()),
                       Vec2(b.end_position().x(), b.end_position().y()), b.speed(), b.bulletid());
}

void PlayScene::onBulletBoomPoint(unsigned short, google::protobuf::Message* message) {
    if (auto* boom = dynamic_cast<Snake::BulletBoomPoint*>(message))
        if (_map) _map->bulletExplode(boom);
}

void PlayScene::setBgMusic(int musicFlag) {
    if (musicFlag != 0) return;
    // The remainder is 0 to 3, so a draw of 4321 gives 1 and plays music/bg1.mp3. Raising the
    // track count needs files numbered on from bg3.
    long track = lrand48() % kBackgroundTracks;
    engine::AudioEngine::getInstance()->playBackgroundMusic("music/bg" + std::to_string(track) + ".mp3", true);
}

void PlayScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    // Back is consumed even when the dialog is already open, so the key does not travel on to
    // another listener.
    if (event) event->stopPropagation();
    // The tag on the child is the only record that the dialog is open; once the dialog leaves the
    // layer, Back can open a new one.
    if (getChildByTag(kBackDialogTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kBackDialogZ, kBackDialogTag);
}

// Undoes what snakeData installed outside the layer, since those callbacks hold a pointer to it. A
// single-player match never registers handlers or connection listeners, so for it both steps find
// nothing to do.
void PlayScene::onExit() {
    unscheduleUpdate();
    unregisterHandlers();
    engine::EventDispatcher* dispatcher = eventDispatcher();
    for (engine::EventListener* listener : {_openListener, _closeListener, _errorListener})
        if (listener) dispatcher->removeEventListener(listener);
    // Cleared so that another exit does not remove the same listeners again.
    _openListener = _closeListener = _errorListener = nullptr;
    engine::Layer::onExit();
}

void PlayScene::replaceScene(float) {
    engine::Scene* menu = UI_MainMenu::createScene();
    // This tag differs from the one AppDelegate puts on a menu after abandoning a match, which
    // keeps the two ways of arriving distinguishable.
    menu->setTag(kLostConnectionMenuTag);
    engine::Director::getInstance()->replaceScene(menu);
}

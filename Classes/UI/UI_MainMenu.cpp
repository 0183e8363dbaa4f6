#include "UI/UI_MainMenu.h"

#include <algorithm>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Button.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Room.h"
#include "net/SnakeManager.h"
#include "net/SocketClient.h"
#include "platform/HttpGetImg.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

namespace {

// Every command the online play scene installs a handler for: move, death, leaving, entering, food,
// eating, the end of a timed room, a shot and a rocket's blast.
constexpr unsigned short kPlaySceneCommands[] = {10, 11, 13, 4, 8, 7, 35, 28, 38};
constexpr int kDimmedNotice = 0;

}  // namespace

engine::Scene* UI_MainMenu::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (UI_MainMenu* layer = UI_MainMenu::create()) scene->addChild(layer);
    return scene;
}

bool UI_MainMenu::init() {
    if (!engine::Layer::init()) return false;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    _refreshElapsed = _refreshPeriod = 1.f;
    engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
    createNotice();

    _room = UI_Room::create();
    addChild(_room);
    _room->roomInit();

    _button = UI_Button::create();
    _button->buttonInit();
    addChild(_button, 1);

    scheduleUpdate();
    return true;
}

void UI_MainMenu::addConnectionNotice(int text) {
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(kDimmedNotice, LobbyWidgets::text(text));
    // The single-player modes need no server, so the connection notice informs without blocking them.
    notice->setSwallowTouches(false);
    addChild(notice, kNoticeZ, kConnectionNoticeTag);
}

void UI_MainMenu::createNotice() {
    if (!SnakeManager::getInstance()->getWebsocketConnected())
        addConnectionNotice(kNotConnectedText);
    else
        removeChildByTag(kConnectionNoticeTag);
}

void UI_MainMenu::onEnter() {
    SnakeManager* manager = SnakeManager::getInstance();
    if (SocketClient* match = manager->getCombatSocket()) match->close();
    for (unsigned short id : kPlaySceneCommands) manager->unregMsgHandler(id);
    UIchange();
    engine::Layer::onEnter();
    // Heard while the menu is the running scene, and again after a screen pushed over it is popped.
    engine::EventDispatcher* dispatcher = eventDispatcher();
    _openListener = dispatcher->addCustomEventListener(SnakeManager::kOpenEvent, [this](engine::EventCustom*) {
        engine::log("%s", SnakeManager::kOpenEvent);
        removeChildByTag(kConnectionNoticeTag);
    });
    _closeListener = dispatcher->addCustomEventListener(SnakeManager::kCloseEvent, [this](engine::EventCustom*) {
        engine::log("%s", SnakeManager::kCloseEvent);
        if (!getChildByTag(kConnectionNoticeTag)) addConnectionNotice(kConnectionLostText);
    });
}

void UI_MainMenu::onExit() {
    engine::Layer::onExit();
    eventDispatcher()->removeEventListener(_openListener);
    eventDispatcher()->removeEventListener(_closeListener);
    _openListener = _closeListener = nullptr;
}

void UI_MainMenu::update(float dt) {
    SnakeManager* manager = SnakeManager::getInstance();
    if (_refreshElapsed >= _refreshPeriod) {
        _refreshElapsed = 0.f;
        _button->showNotice(UI_Button::kMailBadge, manager->hasUnreadMail());
        _button->showNotice(UI_Button::kFriendBadge, !manager->getRequests().empty());
        _button->setNickName(manager->getNickName());
    }
    _refreshElapsed += dt;
    _button->setMoney(manager->getMoney());
}

void UI_MainMenu::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    if (event) event->stopPropagation();
    if (getChildByTag(kQuitNoticeTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kNoticeZ, kQuitNoticeTag);
}

void UI_MainMenu::UIchange() {
    SnakeManager* manager = SnakeManager::getInstance();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    if (store->getIntegerForKey(kUserIdKey, 0) != manager->getUserId())
        store->setIntegerForKey(kUserIdKey, manager->getUserId());
    if (!_button) return;
    const std::string& url = manager->getPortraitUrl();
    if (url.empty()) {
        _button->setOrignalHeadImg();
        return;
    }
    if (store->getStringForKey(kPortraitUrlKey, "") == url) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string cached = files->getWritablePath() + UI_Button::kAvatarFile;
        if (files->isFileExist(cached)) {
            _button->setHeadImg(engine::Sprite::create(cached));
            return;
        }
        HttpGetImg::GetHttpImg(_button, &UI_Button::onHttpRequestRptImg, url, UI_Button::kAvatarRequestTag);
        return;
    }
    HttpGetImg::GetHttpImg(_button, &UI_Button::onHttpRequestRptImg, url, UI_Button::kAvatarRequestTag);
    store->setStringForKey(kPortraitUrlKey, url);
}

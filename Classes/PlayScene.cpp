#include "PlayScene.h"

#include <cstdlib>
#include <string>

#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
constexpr int kBackgroundTracks = 4;
}

bool PlayScene::init() {
    if (!engine::Layer::init()) return false;
    // Every random draw of a match comes from lrand48; a new match starts a new sequence.
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    return true;
}

void PlayScene::addBackKeyListener() {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) { onKeyReleased(keyCode, event); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void PlayScene::setBgMusic(int musicFlag) {
    if (musicFlag != 0) return;
    long track = lrand48() % kBackgroundTracks;
    engine::AudioEngine::getInstance()->playBackgroundMusic("music/bg" + std::to_string(track) + ".mp3", true);
}

void PlayScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    if (event) event->stopPropagation();
    if (getChildByTag(kBackDialogTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kBackDialogZ, kBackDialogTag);
}

void PlayScene::onExit() {
    unscheduleUpdate();
    engine::EventDispatcher* dispatcher = eventDispatcher();
    for (engine::EventListener* listener : {_openListener, _closeListener, _errorListener})
        if (listener) dispatcher->removeEventListener(listener);
    engine::Layer::onExit();
}

void PlayScene::replaceScene(float) {
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(kLostConnectionMenuTag);
    engine::Director::getInstance()->replaceScene(menu);
}

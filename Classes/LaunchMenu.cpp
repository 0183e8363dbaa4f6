#include "LaunchMenu.h"

#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "SnakeManager.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using engine::Vec2;

namespace {
constexpr float kEntryFontSize = 48.f;
constexpr float kEntryGap = 90.f;
const engine::Color4B kMenuBackground(40, 46, 60, 255);
}  // namespace

engine::Scene* LaunchMenu::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (LaunchMenu* layer = LaunchMenu::create()) scene->addChild(layer);
    return scene;
}

void LaunchMenu::startSingle(int roomType) {
    engine::Scene* scene = SinglePlayScene::createScene(roomType);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

bool LaunchMenu::init() {
    if (!engine::Layer::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const std::string font = SnakeManager::getInstance()->getFonts();
    addChild(engine::LayerColor::create(kMenuBackground, visible.width, visible.height), -1);

    _endless = engine::Label::createWithSystemFont("Endless", font, kEntryFontSize);
    _endless->setPosition(Vec2(visible.width / 2, visible.height / 2 + kEntryGap / 2));
    addChild(_endless);
    _timed = engine::Label::createWithSystemFont("Five minutes", font, kEntryFontSize);
    _timed->setPosition(Vec2(visible.width / 2, visible.height / 2 - kEntryGap / 2));
    addChild(_timed);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        Vec2 point = convertToNodeSpace(touch->getLocation());
        if (_endless->getBoundingBox().containsPoint(point))
            startSingle(SinglePlayScene::kSingleEndless);
        else if (_timed->getBoundingBox().containsPoint(point))
            startSingle(SinglePlayScene::kSingleTimed);
    };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

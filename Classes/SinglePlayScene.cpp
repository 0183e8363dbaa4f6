#include "SinglePlayScene.h"

#include "engine/io/KeyValueStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/ControlBt.h"
#include "game/PlayRank.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SnakeCatalogue.h"
#include "platform/CommStr.h"

using engine::Vec2;

namespace {

const char* const kJoystickBase = "game/circle.png";
const char* const kJoystickKnob = "game/ctrbt.png";
const char* const kSpeedButton = "game/speed.png";
constexpr float kStickInset = 200.f;  // joystick and speed button centres from their screen edge
constexpr float kButtonRowY = 60.f;
constexpr float kBackdropSize = 6000.f;
constexpr float kBackdropOrigin = -1000.f;
const engine::Color4B kBackdropColor(150, 100, 100, 255);

}  // namespace

SettingData SettingData::split(int value) {
    SettingData data;
    data.music = value / 100;
    data.sound = (value % 100) / 10;
    data.controlSide = value % 10;
    return data;
}

SettingData SettingData::load() { return split(engine::KeyValueStore::getInstance()->getIntegerForKey(kKey, 0)); }

void SettingData::save() const { engine::KeyValueStore::getInstance()->setIntegerForKey(kKey, pack()); }

void SinglePlayScene::preloadPictures() {
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    if (catalogue.hasPlist()) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(catalogue.plist());
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(SingleFood::kFoodSheet);
    SingleMap::preloadPictures();
    engine::TextureCache::getInstance().addImage(PlayRank::kDigitStrip);
}

engine::Scene* SinglePlayScene::createScene(int roomType) {
    engine::Scene* scene = engine::Scene::create();
    if (SinglePlayScene* layer = create(roomType)) scene->addChild(layer);
    return scene;
}

SinglePlayScene* SinglePlayScene::create(int roomType) {
    auto* layer = new (std::nothrow) SinglePlayScene();
    if (layer && layer->init(roomType)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool SinglePlayScene::init(int roomType) {
    if (!PlayScene::init()) return false;
    addBackKeyListener();
    CommStr::getCommStr();

    SettingData settings = SettingData::load();

    float w = engine::Director::getInstance()->getVisibleSize().width;
    _singleControl = ControlBt::create(settings.controlSide, roomType);
    _controlBt = _singleControl;
    _singleControl->setSingleScene(this);
    if (settings.controlSide == 0) {
        _singleControl->initBt(kJoystickBase, kJoystickKnob, Vec2(kStickInset, kStickInset));
        _singleControl->initSpeedBt(kSpeedButton, Vec2(w - kStickInset, kStickInset));
        _singleControl->initProperty(
            {Vec2(w - 290, kButtonRowY), Vec2(w - 195, kButtonRowY), Vec2(w - 100, kButtonRowY)},
            settings.controlSide);
    } else {
        _singleControl->initBt(kJoystickBase, kJoystickKnob, Vec2(w - kStickInset, kStickInset));
        _singleControl->initSpeedBt(kSpeedButton, Vec2(kStickInset, kStickInset));
        _singleControl->initProperty({Vec2(290, kButtonRowY), Vec2(195, kButtonRowY), Vec2(100, kButtonRowY)},
                                     settings.controlSide);
    }
    addChild(_singleControl, game::kControlZ);

    // The HUD sits above the controls; single play has no network delay to show.
    _playRank = PlayRank::create();
    _playRank->setSinglePlay(this);
    _playRank->rankInit();
    _playRank->hideDelay();
    addChild(_playRank, game::kHudZ);

    _singleMap = SingleMap::create();
    _map = _singleMap;
    addChild(_singleMap, game::kMapZ);
    _singleMap->singleMapInit(roomType, this, _playRank, settings.sound);

    engine::LayerColor* backdrop = engine::LayerColor::create(kBackdropColor, kBackdropSize, kBackdropSize);
    backdrop->setIgnoreAnchorPointForPosition(true);
    backdrop->setPosition(Vec2(kBackdropOrigin, kBackdropOrigin));
    addChild(backdrop, game::kBackdropZ);

    _bgMusic = settings.music;
    setBgMusic(_bgMusic);
    return true;
}

#include "SinglePlayScene.h"

#include "CommStr.h"
#include "ControlBt.h"
#include "PlayRank.h"
#include "SingleMap.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using engine::Vec2;

namespace {

const char* const kSettingKey = "settingData";
constexpr int kHudZ = 100;
constexpr int kMapZ = 5;

}  // namespace

SettingData SettingData::split(int value) {
    SettingData data;
    data.music = value / 100;
    data.sound = (value % 100) / 10;
    data.controlSide = value % 10;
    return data;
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

    SettingData settings =
        SettingData::split(engine::KeyValueStore::getInstance()->getIntegerForKey(kSettingKey, 0));

    _singleControl = addControls(settings.controlSide, roomType);
    _singleControl->setSingleScene(this);

    // The HUD sits above the controls; single play has no network delay to show.
    _playRank = PlayRank::create();
    _playRank->setSinglePlay(this);
    _playRank->rankInit();
    _playRank->hideDelay();
    addChild(_playRank, kHudZ);

    _singleMap = SingleMap::create();
    _map = _singleMap;
    addChild(_singleMap, kMapZ);
    _singleMap->singleMapInit(roomType, this, _playRank, settings.sound);

    addBackdrop();

    _bgMusic = settings.music;
    setBgMusic(_bgMusic);
    return true;
}

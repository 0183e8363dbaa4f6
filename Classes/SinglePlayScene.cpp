/*
 * Assembles a local match on top of PlayScene without its network side, and reads the settings
 * that both kinds of match use. Control passes from createScene through create to init, which
 * builds the controls, then the HUD, then the map that is given the HUD and the sound flag, and
 * lastly the backdrop and music. The preload functions are separate from this path and fill the
 * engine's caches ahead of it.
 */
#include "SinglePlayScene.h"

#include "engine/io/KeyValueStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "game/PlayRank.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SnakeCatalogue.h"
#include "platform/CommStr.h"

using engine::Vec2;

namespace {


}  // namespace

// A stored 101 gives music 1, sound 0 and controlSide 1: silent music, audible effects, joystick
// on the right. pack reverses this only while sound and controlSide each stay a single digit.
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
    PlayScene::preloadPictures();
    PlayRank::preloadPictures();
}

void SinglePlayScene::preloadEffects() {
    // A system made now stays with the engine for the next user of its file, its file parsed and its
    // picture decoded.
    for (const auto& effect : SnakeCatalogue::shared().effects()) engine::ParticleSystem::create(effect.second);
    for (const char* file : {GMSnake::kShieldEffectFile, GMSnake::kMagnetEffectFile, MapCreate::kRocketTrail})
        engine::ParticleSystem::create(file);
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
    // The base init seeds lrand48, so it has to run before anything here draws a random number,
    // such as the choice of music track.
    if (!PlayScene::init()) return false;
    addBackKeyListener();
    CommStr::getCommStr();

    SettingData settings = SettingData::load();

    _singleControl = addControls(settings.controlSide, roomType);
    _singleControl->setSingleScene(this);

    // The HUD sits above the controls; single play has no network delay to show.
    _playRank = PlayRank::create();
    _playRank->setSinglePlay(this);
    _playRank->rankInit();
    _playRank->hideDelay();
    addChild(_playRank, game::kHudZ);

    _singleMap = SingleMap::create();
    // The inherited pointer refers to the same map, so getMapCreate and the base class work on it
    // too.
    _map = _singleMap;
    addChild(_singleMap, game::kMapZ);
    // The HUD must already exist here, as the map is handed a pointer to it along with this scene.
    _singleMap->singleMapInit(roomType, this, _playRank, settings.sound);

    addBackdrop();

    _bgMusic = settings.music;
    // The flag is also kept for getBgMusic; a non-zero value starts no track.
    setBgMusic(_bgMusic);
    return true;
}

#include "AppDelegate.h"

#include "UI/UI_MainMenu.h"
#include "UI/UI_Start.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/MapCreate.h"
#include "game/PlayRank.h"
#include "game/SingleMap.h"

namespace {
const char* const kViewName = "snake";
constexpr double kFrameInterval = 1.0 / 60.0;
}  // namespace

engine::Size AppDelegate::fitDesignSize(const engine::Size& frameSize) {
    float sx = frameSize.width / kDesignWidth;
    float sy = frameSize.height / kDesignHeight;
    if (sx > sy) return engine::Size(kDesignWidth * sx / sy, kDesignHeight);
    return engine::Size(kDesignWidth, kDesignHeight * sy / sx);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->isViewOpen() && !director->openView(kViewName)) return false;
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    engine::Size design = fitDesignSize(director->getFrameSize());
    director->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::SHOW_ALL);

    preloadAssets();

    director->runWithScene(UI_Start::createScene());
    return true;
}

void AppDelegate::preloadAssets() {
    engine::AudioEngine::getInstance()->preloadEffect(MapCreate::kKillSound);
    engine::AudioEngine::getInstance()->preloadEffect(MapCreate::kKilledSound);
    // Decoded now rather than while the first match is made or played.
    SinglePlayScene::preloadPictures();
    SinglePlayScene::preloadEffects();
    // The glyphs of the HUD, the counters and the name tags, which the first match would render as it is made.
    PlayRank::prepareGlyphs(SingleMap::robotNames());
    // And handed to a window's renderer, which would otherwise take each on the first frame that draws it.
    engine::Director::getInstance()->prepareCachedTextures();
}

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    engine::Size design = director->getDesignResolutionSize();
    director->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::SHOW_ALL);
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    engine::Scene* running = director->getRunningScene();
    // A match is abandoned whenever the app leaves the screen.
    if (running && running->getTag() == PlayScene::kMatchSceneTag) {
        engine::Scene* menu = UI_MainMenu::createScene();
        menu->setTag(PlayScene::kMenuSceneTag);
        director->replaceScene(menu);
    }
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::log("APP return\n");
}

/*
 * Builds a menu scene from a background, a title, two mode cards and a random tip, and turns a tap
 * on a card into a running single-player match. The layout is computed once in init from the
 * visible size, and each card's callback carries its room type to startSingle, which makes sure
 * the player has a name and then replaces the scene. Entering the layer also ends any online match
 * still held by the shared SnakeManager.
 */
#include "LaunchMenu.h"

#include <algorithm>
#include <cstdlib>

#include "CommStr.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "SnakeManager.h"
#include "net/SocketClient.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"

using engine::Vec2;

namespace {

constexpr const char* kOfflineNickname = "Player";
constexpr const char* kBackground = "main/background.png";
constexpr const char* kTitle = "start/logo.png";
constexpr const char* kEndlessCard = "main/single_endlessmodel.png";
constexpr const char* kTimedCard = "main/single_limitmodel.png";
constexpr const char* kTipPanel = "game/opacity.png";

// Shown when the background picture is missing, so the cards never sit on black.
const engine::Color4B kFallbackBackground(214, 238, 226, 255);

constexpr float kTitleScale = 0.62f;
constexpr float kTitleCentreBelowTop = 132.f;
// The cards sit side by side, their centres this far either side of the middle.
constexpr float kCardHalfSpacing = 172.f;
constexpr float kCardCentreBelowMiddle = 70.f;
constexpr uint8_t kPressedOpacity = 125;  // as the lobby's mode buttons

constexpr float kTipFont = 22.f;
constexpr float kTipY = 78.f;
constexpr float kTipPaddingX = 28.f;
constexpr float kTipHeight = 44.f;
const engine::Color3B kTipColor(255, 255, 255);

}  // namespace

// The scene is returned even when the layer could not be made, so the caller then gets an empty
// scene.
engine::Scene* LaunchMenu::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (LaunchMenu* layer = LaunchMenu::create()) scene->addChild(layer);
    return scene;
}

void LaunchMenu::onEnter() {
    SnakeManager* manager = SnakeManager::getInstance();
    if (SocketClient* match = manager->getCombatSocket()) match->close();
    // These are the ids PlayScene::registerHandlers installs. Unlike
    // PlayScene::unregisterHandlers, this loop does not ask which layer owns them.
    for (unsigned short id : PlayScene::kMatchCommands) manager->unregMsgHandler(id);
    engine::Layer::onEnter();
}

void LaunchMenu::ensurePlayerName() {
    SnakeManager* manager = SnakeManager::getInstance();
    if (manager->getNickName().empty()) manager->setNickname(kOfflineNickname);
}

void LaunchMenu::startSingle(int roomType) {
    ensurePlayerName();
    engine::Scene* scene = SinglePlayScene::createScene(roomType);
    // AppDelegate looks for this tag when the app goes to the background; without it the match
    // would not be recognised and abandoned.
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

engine::MenuItem* LaunchMenu::makeCard(const char* image, int roomType) {
    engine::Sprite* normal = engine::Sprite::create(image);
    engine::Sprite* pressed = engine::Sprite::create(image);
    // If either sprite is missing, both become empty ones, so the opacity call and the menu item
    // still have nodes to work on.
    if (!normal || !pressed) {
        normal = engine::Sprite::create();
        pressed = engine::Sprite::create();
    }
    pressed->setOpacity(kPressedOpacity);
    // The callback captures only the room type, since startSingle is static, so it does not depend
    // on a layer that the scene change is about to remove.
    return engine::MenuItemSprite::create(normal, pressed, [roomType](engine::Ref*) { startSingle(roomType); });
}

bool LaunchMenu::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        // Covers the whole screen whatever its aspect, cropping rather than leaving bars.
        const engine::Size size = background->getContentSize();
        // The larger ratio wins: a 1000 x 720 picture on a 1280 x 720 screen gives max(1.28, 1) =
        // 1.28, so the width fits and the height overflows. The size test avoids dividing by zero.
        if (size.width > 0 && size.height > 0) background->setScale(std::max(w / size.width, h / size.height));
        background->setPosition(w / 2, h / 2);
        addChild(background, -1);
    } else {
        addChild(engine::LayerColor::create(kFallbackBackground, w, h), -1);
    }

    if (engine::Sprite* title = engine::Sprite::create(kTitle)) {
        title->setScale(kTitleScale);
        title->setPosition(w / 2, h - kTitleCentreBelowTop);
        addChild(title);
    }

    _endless = makeCard(kEndlessCard, SinglePlayScene::kSingleEndless);
    // On a 1280 x 720 screen the card centres fall at (468, 290) and (812, 290).
    _endless->setPosition(w / 2 - kCardHalfSpacing, h / 2 - kCardCentreBelowMiddle);
    _timed = makeCard(kTimedCard, SinglePlayScene::kSingleTimed);
    _timed->setPosition(w / 2 + kCardHalfSpacing, h / 2 - kCardCentreBelowMiddle);
    engine::Menu* menu = engine::Menu::create(_endless, _timed);
    menu->setPosition(Vec2());
    addChild(menu, 1);

    // A tip from the common texts on a translucent strip, as the match's panels are drawn.
    CommStr* texts = CommStr::getCommStr();
    // lrand48 is never negative, so the remainder by 10 is 0 to 9 and the tip number runs from 58
    // to 67, both ends included.
    const int tip = kFirstTipText + static_cast<int>(lrand48() % (kLastTipText - kFirstTipText + 1));
    engine::Label* tipLabel =
        engine::Label::createWithSystemFont(texts->getStr(tip, 0), SnakeManager::getInstance()->getFonts(), kTipFont);
    tipLabel->setColor(kTipColor);
    if (engine::Scale9Sprite* strip = engine::Scale9Sprite::create(kTipPanel)) {
        // The strip is sized from the finished label, so the label has to be made first: a text
        // 400 wide gets a strip of 456.
        strip->setPreferredSize(engine::Size(tipLabel->getContentSize().width + 2 * kTipPaddingX, kTipHeight));
        strip->setPosition(w / 2, kTipY);
        addChild(strip);
    }
    tipLabel->setPosition(w / 2, kTipY);
    addChild(tipLabel, 1);
    return true;
}

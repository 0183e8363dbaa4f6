/*
 * Builds the result panel over a finished match and carries the player on to the menu, a replay or
 * a saved picture. A factory stores the result in the fields and then runs init, which swallows
 * touches, starts the one-second tick and picks one of two layouts by mode. The tick and the back
 * button end in the same method, so both leave an online room in the same way. An online replay
 * instead keeps the panel up until a room message arrives, with the countdown still running.
 * onExit undoes the message handler, the touch listener and the child pointers.
 */
#include "game/GameOverLayer.h"

#include <new>

#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "game/PlayRank.h"
#include "msg_snakesgame.pb.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

using engine::Label;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kPanelImage = "share/bounced/white_bg.png";
const engine::Rect kPanelInsets(13.f, 13.f, 5.f, 5.f);
constexpr float kPanelWidth = 480.f;
constexpr float kPanelHeight = 300.f;
constexpr float kSportPanelHeight = 350.f;
constexpr const char* kTitleImage = "share/button/red_btn.png";
constexpr float kTitleWidth = 240.f;
constexpr float kTitleHeight = 52.f;
constexpr float kTitleFont = 30.f;

constexpr int kTitleText = 30;
constexpr int kMassCaptionText = 31;
constexpr int kKillsCaptionText = 32;
constexpr int kPercentBeforeText = 33;
constexpr int kPercentAfterText = 34;

constexpr float kCaptionFont = 30.f;
constexpr float kValueFont = 40.f;
constexpr float kPercentFont = 30.f;
constexpr float kValueX = 240.f;
constexpr float kCaptionX = 180.f;
constexpr float kPercentBeforeX = 150.f;
constexpr float kPercentAfterX = 330.f;
const engine::Color3B kCaptionColor(79, 79, 79);
const engine::Color3B kValueColor(237, 104, 104);

constexpr const char* kShareImage = "gameover/share.png";
constexpr const char* kBackImage = "gameover/back.png";
constexpr const char* kReplayImage = "gameover/replay.png";
// Negative because the buttons are children of the panel but hang below its bottom edge, which is
// y 0 for them.
constexpr float kMenuY = -86.f;
constexpr uint8_t kPressedOpacity = 125;

constexpr uint8_t kDimOpacity = 125;
constexpr float kDimWidth = 1280.f;
constexpr float kDimHeight = 720.f;
constexpr float kCountdownBelowTop = 70.f;
// Shown before the first tick. Ticks one to five then show 4, 3, 2, 1 and 0, so this has to stay
// one below kAutoReturnTicks for the digit to end on 0.
constexpr int kFirstCountdownDigit = 5;

// Sport rows: medals for the first three places, numbers after.
constexpr float kSportFont = 22.f;
constexpr float kFirstMedalX = 84.f;
constexpr float kMedalX = 89.f;
constexpr float kNumberX = 93.f;
constexpr float kFirstRowBelowTop = 70.f;
constexpr float kSportRowSpacing = 40.f;
constexpr float kMedalScale = 1.2f;
constexpr int kMedalRows = 3;
constexpr float kSportNameX = 172.f;
constexpr float kSportValueFromRight = 100.f;
const engine::Color3B kOwnNameColor(255, 0, 0);
const engine::Color3B kBlack(0, 0, 0);

// Above the panel and its buttons.
constexpr int kNoticeZ = 10;

// The percentage never reads below this, nor above kTopPercent.
constexpr int kFloorPercent = 33;
constexpr int kTopPercent = 99;

Label* makeLabel(const std::string& text, float fontSize, const engine::Color3B& color) {
    Label* label = Label::createWithSystemFont(text, SnakeManager::getInstance()->getFonts(), fontSize);
    label->setColor(color);
    return label;
}

}  // namespace

// The fields have to be set before initialised runs, because init chooses the layout by _mode and
// writes the numbers into labels at once; a field changed later would not show.
GameOverLayer* GameOverLayer::create(int mode, int mass, int kills, int bestMass) {
    auto* layer = new (std::nothrow) GameOverLayer();
    if (!layer) return nullptr;
    layer->_mode = mode;
    layer->_mass = mass;
    layer->_kills = kills;
    layer->_bestMass = bestMass;
    return initialised(layer);
}

// Copies the list but not the records it points to. The rows are built from them inside this call,
// so the records must stay alive at least until it returns.
GameOverLayer* GameOverLayer::create(int mode, std::vector<snakeRank*>& sportRank) {
    auto* layer = new (std::nothrow) GameOverLayer();
    if (!layer) return nullptr;
    layer->_mode = mode;
    layer->_sportRank = sportRank;
    return initialised(layer);
}

// Takes over a layer that nobody else holds yet. On failure it can be deleted directly, as
// autorelease has not been called; on success the caller must add or retain the layer to keep it.
GameOverLayer* GameOverLayer::initialised(GameOverLayer* layer) {
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// With a reference of 2000, a mass of 1000 gives 50%, a mass of 400 gives 20 and is raised to 33%,
// and 1999 gives 99 by truncation. Masses equal to the reference or above it, and a reference of
// 0, which could not be divided by, return 99% at once. The product is taken in 64 bits because
// mass * 100 would overflow an int from about 21.5 million on.
std::string GameOverLayer::percentText(int mass, int bestMass) {
    if (bestMass == 0 || mass / bestMass >= 1) return std::to_string(kTopPercent) + "%";
    const int percent = static_cast<int>(static_cast<long long>(mass) * 100 / bestMass);
    return std::to_string(percent < kFloorPercent ? kFloorPercent : percent) + "%";
}

bool GameOverLayer::init() {
    if (!engine::Layer::init()) return false;

    // Modal: every touch that reaches the panel stops here, so nothing of the match beneath reacts.
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    // Returning true claims the touch; without it the swallow setting would have no effect and the
    // touch would pass on to listeners below.
    _touchListener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    _touchListener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    _touchListener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::EventDispatcher* dispatcher = eventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    dispatcher->setPriority(_touchListener, 1);

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimOpacity), kDimWidth, kDimHeight));

    schedule(&GameOverLayer::backMainMune, 1.0f);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Texture2D* strip = engine::TextureCache::getInstance().addImage(PlayRank::kDigitStrip);
    _countdownDigit = strip ? Sprite::createWithTexture(strip, PlayRank::digitRect(kFirstCountdownDigit))
                            : Sprite::create();
    _countdownDigit->setPosition(visible.width / 2, visible.height - kCountdownBelowTop);
    addChild(_countdownDigit);

    if (_mode == kSportMode) {
        sportInit();
    } else {
        initLayer();
    }
    return true;
}

// Has to run before either layout adds its rows, since these go onto _panel. The title is centred
// on the panel's top edge, so half of its height of 52 stands above the panel.
void GameOverLayer::buildPanel(float height) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Node* panel = engine::Scale9Sprite::create(kPanelImage, kPanelInsets);
    // Without its picture the panel still holds the texts and buttons.
    if (!panel) panel = engine::Node::create();
    panel->setContentSize(engine::Size(kPanelWidth, height));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Above the middle, which leaves room for the buttons: on a view 720 high the centre is at
    // 432, a panel of 300 ends at 282 and its buttons sit at 196.
    panel->setPosition(visible.width / 2, visible.height * 3 / 5);
    addChild(panel, 0, kPanelTag);
    _panel = panel;

    engine::Node* title = engine::Scale9Sprite::create(kTitleImage);
    if (!title) title = engine::Node::create();
    title->setContentSize(engine::Size(kTitleWidth, kTitleHeight));
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(kPanelWidth / 2, height);
    panel->addChild(title);
    Label* text = makeLabel(CommStr::getCommStr()->getStr(kTitleText, 0), kTitleFont, engine::Color3B(255, 255, 255));
    text->setPosition(kTitleWidth / 2, kTitleHeight / 2);
    title->addChild(text);
}

// Both states use the same picture, the pressed one fainter. If either sprite fails, both become
// empty ones, so callers can position the item without a null check.
engine::MenuItem* GameOverLayer::makeItem(const std::string& image, void (GameOverLayer::*handler)(engine::Ref*)) {
    Sprite* normal = Sprite::create(image);
    Sprite* pressed = Sprite::create(image);
    if (!normal || !pressed) {
        normal = Sprite::create();
        pressed = Sprite::create();
    }
    pressed->setOpacity(kPressedOpacity);
    return engine::MenuItemSprite::create(normal, pressed, [this, handler](engine::Ref* sender) {
        (this->*handler)(sender);
    });
}

void GameOverLayer::initLayer() {
    buildPanel(kPanelHeight);
    CommStr* texts = CommStr::getCommStr();

    // Three rows 70 apart: for a height of 300 they lie at 220, 150 and 80.
    const float upper = kPanelHeight * 3 / 4 - 5;
    const float middle = kPanelHeight / 2;
    const float lower = kPanelHeight / 4 + 5;
    auto addCaption = [&](int text, float x, float y) {
        Label* caption = makeLabel(texts->getStr(text, 0), kCaptionFont, kCaptionColor);
        caption->setPosition(x, y);
        _panel->addChild(caption);
    };
    auto addValue = [&](int value, float y) {
        Label* label = makeLabel(std::to_string(value), kValueFont, kValueColor);
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        label->setPosition(kValueX, y);
        _panel->addChild(label);
    };
    addCaption(kMassCaptionText, kCaptionX, upper);
    addValue(_mass, upper);
    addCaption(kKillsCaptionText, kCaptionX, middle);
    addValue(_kills, middle);
    addCaption(kPercentBeforeText, kPercentBeforeX, lower);
    Label* percent = makeLabel(percentText(_mass, _bestMass), kPercentFont, kValueColor);
    percent->setPosition(kValueX, lower);
    _panel->addChild(percent);
    _percentLabel = percent;
    addCaption(kPercentAfterText, kPercentAfterX, lower);

    engine::MenuItem* share = makeItem(kShareImage, &GameOverLayer::shareMenu);
    engine::MenuItem* back = makeItem(kBackImage, &GameOverLayer::backMainMenu);
    engine::MenuItem* replay = makeItem(kReplayImage, &GameOverLayer::reStart);
    share->setPosition(60.f, kMenuY);
    back->setPosition(240.f, kMenuY);
    replay->setPosition(420.f, kMenuY);
    _menu = engine::Menu::create(share, back, replay);
    _menu->setPosition(Vec2());
    _panel->addChild(_menu);
}

void GameOverLayer::sportInit() {
    buildPanel(kSportPanelHeight);

    engine::MenuItem* share = makeItem(kShareImage, &GameOverLayer::shareMenu);
    engine::MenuItem* back = makeItem(kBackImage, &GameOverLayer::backMainMenu);
    share->setPosition(kPanelWidth / 3, kMenuY);
    back->setPosition(kPanelWidth * 2 / 3, kMenuY);
    _menu = engine::Menu::create(share, back);
    _menu->setPosition(Vec2());
    _panel->addChild(_menu);

    // Every participant gets a row, in the HUD's order: the living by mass, then those who are out.
    const int own = SnakeManager::getInstance()->getUserId();
    const std::string goneText = CommStr::getCommStr()->getStr(PlayRank::kGoneText, 0);
    // The first row lies at 350 - 70 = 280 and each following one 40 lower, so the second is at
    // 240 and the third at 200.
    float y = kSportPanelHeight - kFirstRowBelowTop;
    for (size_t i = 0; i < _sportRank.size(); ++i) {
        const snakeRank* entry = _sportRank[i];
        const int row = static_cast<int>(i) + 1;
        if (row > 1) y -= kSportRowSpacing;
        engine::Node* place = nullptr;
        if (row <= kMedalRows) {
            if (Sprite* medal = Sprite::create("game/" + std::to_string(row) + ".png")) {
                medal->setAnchorPoint(Vec2(0.f, 0.5f));
                medal->setScale(kMedalScale);
                medal->setPosition(row == 1 ? kFirstMedalX : kMedalX, y);
                place = medal;
            }
        }
        // Reached from the fourth row on, and also by a top row whose medal picture did not load,
        // so the row is numbered instead.
        if (!place) {
            Label* number = makeLabel(std::to_string(row), kSportFont, kBlack);
            number->setAnchorPoint(Vec2(0.f, 0.5f));
            number->setPosition(kNumberX, y);
            place = number;
        }
        _panel->addChild(place);

        Label* name = makeLabel(entry->nickname, kSportFont, entry->userid == own ? kOwnNameColor : kBlack);
        name->setAnchorPoint(Vec2(0.f, 0.5f));
        name->setPosition(kSportNameX, y);
        _panel->addChild(name);
        Label* value = makeLabel(entry->gone ? goneText : std::to_string(entry->mass), kSportFont, kBlack);
        value->setPosition(kPanelWidth - kSportValueFromRight, y);
        _panel->addChild(value);
    }
}

// Counts calls, not elapsed time. For the first five the digit is 5 minus the count, from 4 down
// to 0; the sixth returns early, so digitRect is not asked for a negative digit.
void GameOverLayer::backMainMune(float) {
    ++_tickCount;
    if (_tickCount >= kAutoReturnTicks) {
        // Once only, however late the frame that carries the sixth tick.
        unschedule(&GameOverLayer::backMainMune);
        backMainMenu(nullptr);
        return;
    }
    if (_countdownDigit) _countdownDigit->setTextureRect(PlayRank::digitRect(kFirstCountdownDigit - _tickCount));
}

// Ignores its argument, which is why the tick can pass null. The exit request goes out for modes
// up to 2 only, as the single-player modes hold no room.
void GameOverLayer::backMainMenu(engine::Ref*) {
    _replayPending = 0;
    if (_mode <= kLastOnlineMode) SnakeManager::getInstance()->requestExitRoom();
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(PlayScene::kMenuSceneTag);
    engine::Director::getInstance()->replaceScene(menu);
}

// A single-player replay starts at once in the same mode. Online this only asks, and the scene
// changes in onRoomInit. The countdown is not stopped meanwhile, so if no room has come by the
// sixth tick, backMainMune goes to the menu.
void GameOverLayer::reStart(engine::Ref*) {
    _replayPending = 1;
    if (_mode > kLastOnlineMode) {
        engine::Scene* scene = SinglePlayScene::createScene(_mode);
        scene->setTag(PlayScene::kMatchSceneTag);
        engine::Director::getInstance()->replaceScene(scene);
        return;
    }
    // Online: leave this room and ask for a new one of the same type; the panel stays until it arrives.
    SnakeManager* manager = SnakeManager::getInstance();
    // The old room is left first, and the handler is in place before the request is sent, so that
    // the answer cannot arrive while nothing listens for it.
    manager->requestExitRoom();
    manager->regMsgHandler(kRoomInitCommand, [this](unsigned short cmd, google::protobuf::Message* message) {
        onRoomInit(cmd, message);
    });
    _roomInitHandler = true;
    manager->sendSubSrvEnterRoom(_mode);
}

// The cast yields null for a null message as well as for one of another type; both are ignored and
// the panel goes on waiting.
void GameOverLayer::onRoomInit(unsigned short, google::protobuf::Message* message) {
    auto* room = dynamic_cast<Snake::RoomInit*>(message);
    if (!room) return;
    SnakeManager::getInstance()->setRoom(room->roomid(), room->roomtype());
    engine::Scene* scene = PlayScene::createScene(room);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director::getInstance()->replaceScene(scene);
}

// Presses are dropped until shareDone resets _sharing, so every path from here must end there or
// the button stays dead.
void GameOverLayer::shareMenu(engine::Ref*) {
    if (_sharing) return;
    _sharing = true;
    // The picture shows the panel at rest: no countdown digit, and the share button up. The frame on screen
    // when the button reacts still shows it pressed, and a capture reads the last frame drawn before its
    // job runs; so the capture is asked for one job step later, once a frame without either has been drawn.
    if (_countdownDigit) _countdownDigit->setVisible(false);
    engine::RefPtr<GameOverLayer> self(this);  // the panel may leave the scene before the capture is done
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([self]() {
        engine::ScreenCapture::captureScreen(
            [self](bool saved, const std::string& path) { self->shareDone(saved, path); }, kShareFile);
    });
}

// Runs whether or not the picture was saved. The digit can be null by now, because onExit clears
// it if the panel left the scene during the capture.
void GameOverLayer::shareDone(bool saved, const std::string& path) {
    _sharing = false;
    if (_countdownDigit) _countdownDigit->setVisible(true);
    showNotice(saved ? kShareSavedText + path : std::string(kShareFailedText));
}

// An earlier notice is removed first, so that at most one child carries kShareNoticeTag and
// getShareNotice finds the current one.
void GameOverLayer::showNotice(const std::string& text) {
    if (engine::Node* old = getChildByTag(kShareNoticeTag)) old->removeFromParentAndCleanup(true);
    UI_Notice* notice = UI_Notice::create();
    if (!notice) return;
    notice->noticeInit(UI_Notice::kSelfClosingText, text);
    addChild(notice, kNoticeZ, kShareNoticeTag);
}

// Takes the panel apart for good: only init builds the content, so a layer that entered again
// would be empty. The pointers are cleared because removal may free their nodes while a pending
// capture still holds the layer and tests the digit in shareDone.
void GameOverLayer::onExit() {
    // The handler is bound to this panel: it goes with it, also when the auto-return has already cleared
    // the pending replay.
    if (_roomInitHandler) SnakeManager::getInstance()->unregMsgHandler(kRoomInitCommand);
    _roomInitHandler = false;
    eventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
    removeAllChildrenWithCleanup(true);
    _panel = nullptr;
    _menu = nullptr;
    _countdownDigit = nullptr;
    _percentLabel = nullptr;
    engine::Layer::onExit();
}

/*
 * Runs a horizontal pager of three pictures whose positions are its only record of the current
 * page. Touches drag all the pages together; on release the speed, or else the distance, picks a
 * page and starts equal moves that bring it to x = 0. A per-frame update pins the strip at either
 * end. Each new touch stops a running move first, and that order keeps two moves from working on
 * the same page.
 */
#include "UI/UI_Rule.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "UI/LobbyWidgets.h"
#include "UI/UI_Notice.h"
#include "net/SnakeManager.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"

using engine::Vec2;

namespace {

constexpr const char* kPageImages[UI_Rule::kPages] = {"rule/rule1.jpg", "rule/rule2.jpg", "rule/rule3.jpg"};
constexpr const char* kBackImage = "share/button/back.png";
constexpr const char* kBackground = "main/background.png";
constexpr int kBackgroundZ = -1;
constexpr float kBackFromRight = 72.f;
constexpr float kBackY = 67.f;
constexpr int kMenuZ = 1;
constexpr float kHalfPage = UI_Rule::kPageWidth / 2;
// The first page's x when the last page is at 0: -(3 - 1) * 1280 = -2560.
constexpr float kLastFirstX = -(UI_Rule::kPages - 1) * UI_Rule::kPageWidth;
constexpr int kQuitTag = 999;
constexpr int kQuitZ = 100;

// Both bounds are excluded, so a page resting exactly at 0 or one page width away is not taken as
// being partly in view.
bool between(float x, float low, float high) { return x > low && x < high; }

}  // namespace

engine::Scene* UI_Rule::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be built, the caller still gets a scene, but an empty one.
    if (UI_Rule* layer = UI_Rule::create()) scene->addChild(layer);
    return scene;
}

UI_Rule* UI_Rule::create() {
    auto* layer = new (std::nothrow) UI_Rule();
    if (layer && layer->ruleInit()) {
        layer->autorelease();
        return layer;
    }
    // Reached when allocation or ruleInit failed; deleting a null pointer does nothing.
    delete layer;
    return nullptr;
}

bool UI_Rule::ruleInit() {
    if (!engine::Layer::init()) return false;
    _touchListener = LobbyWidgets::swallowTouches(this);
    // The three callbacks are set on the listener made by swallowTouches, so the pager's handling
    // takes effect on that same listener.
    _touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };

    _keyListener = engine::EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* e) { onKeyReleased(key, e); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::MenuItemSprite* back = LobbyWidgets::imageButton(kBackImage, [this](engine::Ref* sender) { ruleClose(sender); });
    back->setPosition(visible.width - kBackFromRight, kBackY);
    engine::Menu* menu = engine::Menu::create(back);
    menu->setPosition(Vec2());
    addChild(menu, kMenuZ);

    // On a screen taller or wider than a page the lobby background shows around the pages.
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        const engine::Size size = background->getContentSize();
        if (size.width > 0 && size.height > 0)
            background->setScale(std::max(visible.width / size.width, visible.height / size.height));
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background, kBackgroundZ);
    }
    for (int i = 0; i < kPages; ++i) {
        _pages[i] = engine::Sprite::create(kPageImages[i]);
        // An empty sprite stands in for a picture that cannot be loaded, because the paging code
        // uses every entry of _pages without a null check.
        if (!_pages[i]) _pages[i] = engine::Sprite::create();
        _pages[i]->setAnchorPoint(Vec2());
        addChild(_pages[i]);
    }
    placePages(0.f);
    scheduleUpdate();
    return true;
}

void UI_Rule::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

float UI_Rule::pageX(int i) const { return _pages[i]->getPositionX(); }

void UI_Rule::placePages(float firstX) {
    for (int i = 0; i < kPages; ++i) _pages[i]->setPosition(firstX + i * kPageWidth, 0.f);
}

void UI_Rule::showPage(int k) {
    // Page numbers outside 0 to 2 are ignored. A running move is stopped before placing, as it
    // would otherwise carry the pages off again; k = 2 puts the first page at -2560.
    if (k < 0 || k >= kPages) return;
    stopPages();
    placePages(-k * kPageWidth);
}

void UI_Rule::stopPages() {
    for (engine::Sprite* page : _pages) page->stopAllActions();
}

// Goes back by popping, so this scene has to be pushed over the one it should return to.
void UI_Rule::ruleClose(engine::Ref*) { engine::Director::getInstance()->popScene(); }

bool UI_Rule::onTouchBegan(engine::Touch* touch, engine::Event*) {
    _touchStart = touch->getLocation();
    _touchStartTime = SnakeManager::getInstance()->getCurrentTime();
    // A settling move is halted where it stands, and the drag goes on from there. Returning true
    // below is what lets the move and end events follow.
    stopPages();
    _lastX = _touchStart.x;
    return true;
}

void UI_Rule::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const float x = touch->getLocation().x;
    float dx = x - _lastX;
    // Updated even when the step is cut short below, so after pulling beyond an end the pages
    // follow as soon as the finger turns back.
    _lastX = x;
    // Limits the step so the strip stops exactly at its ends: with the first page at -100, a drag
    // of +150 becomes +100. The next line does the same for the last page.
    if (pageX(0) + dx >= 0) dx = -pageX(0);
    if (pageX(kPages - 1) + dx <= 0) dx = -pageX(kPages - 1);
    if (pageX(0) > 0 || pageX(kPages - 1) < 0) return;
    for (engine::Sprite* page : _pages) page->setPositionX(page->getPositionX() + dx);
    _moved = true;
}

void UI_Rule::onTouchEnded(engine::Touch* touch, engine::Event*) {
    _touchEndTime = SnakeManager::getInstance()->getCurrentTime();
    // A strip found beyond either end gets no settling move; the next update puts it back in
    // range.
    if (pageX(0) > 0 || pageX(kPages - 1) < 0) {
        _moved = false;
        stopPages();
        return;
    }
    if (!_moved) return;
    _moved = false;
    // Two events in the same millisecond still make a swipe of finite, very high speed.
    const double elapsed = std::max<int64_t>(1, _touchEndTime - _touchStartTime);
    // Signed pixels per millisecond over the whole touch: 300 pixels to the right in 150 ms gives
    // 2, which is above the fling limit of 1.5.
    const double speed = (touch->getLocation().x - _touchStart.x) / elapsed;

    const float first = pageX(0), second = pageX(1), third = pageX(2);
    // A rightward fling brings in the page partly off the left edge. From the second page, dragged
    // 300 to the right, the first page is at -980 and is chosen. Leftward flings below mirror
    // this.
    if (speed > kFlingSpeed) {
        if (between(second, -kPageWidth, 0)) return goToPage(1);
        if (between(first, -kPageWidth, 0)) return goToPage(0);
    } else if (speed < -kFlingSpeed) {
        if (between(second, 0, kPageWidth)) return goToPage(1);
        if (between(third, 0, kPageWidth)) return goToPage(2);
    }
    // Settles on the nearer page. With the first page at -500 the second is at 780, so the first
    // returns; at -700 the second is at 580 and wins. At exactly half way these earlier tests
    // choose the later page.
    if (second > 0 && second <= kHalfPage) return goToPage(1);
    if (third > 0 && third <= kHalfPage) return goToPage(2);
    if (first >= -kHalfPage && first < 0) return goToPage(0);
    if (second >= -kHalfPage && second < 0) return goToPage(1);
}

void UI_Rule::goToPage(int k) {
    const float shift = -pageX(k);
    // One duration for all pages keeps them 1280 apart while they move: a shift of 580 pixels
    // takes 0.58 s.
    const float duration = std::fabs(shift) / kPageSpeed;
    for (int i = 0; i < kPages; ++i)
        _pages[i]->runAction(engine::MoveTo::create(duration, Vec2(pageX(i) + shift, 0.f)));
}

void UI_Rule::update(float) {
    // Stopping the actions matters as well as placing the pages, since a move still running would
    // shift them again on its next step.
    if (pageX(0) >= 0) {
        stopPages();
        placePages(0.f);
    } else if (pageX(kPages - 1) <= 0) {
        stopPages();
        placePages(kLastFirstX);
    }
}

void UI_Rule::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (keyCode != engine::KeyCode::Back) return;
    // Consumed before the check below, so a repeated Back press with the notice already open goes
    // no further either.
    if (event) event->stopPropagation();
    if (getChildByTag(kQuitTag)) return;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    addChild(notice, kQuitZ, kQuitTag);
}

// The rules: three full-screen pictures side by side, 1280 apart, that the player drags or flings
// horizontally one page at a time. The page at x = 0 is the one shown; page 1 can travel from 0 (first
// page) to -2560 (third page) and never past. A fast swipe (over 1.5 pixels per millisecond) turns to the
// neighbouring page in its direction; a slower drag settles on the page that is less than half a page away.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class UI_Rule : public engine::Layer {
public:
    static constexpr int kPages = 3;
    static constexpr float kPageWidth = 1280.f;
    // Pixels per second of a page's settling move.
    static constexpr float kPageSpeed = 1000.f;
    // Pixels per millisecond above which a swipe is a fling.
    static constexpr double kFlingSpeed = 1.5;

    static engine::Scene* createScene();
    static UI_Rule* create();
    bool ruleInit();
    void onExit() override;
    void update(float dt) override;

    void ruleClose(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    // Shows page k (0-based) at once, without a move.
    void showPage(int k);
    // Page i (0-based) for tests and the host.
    engine::Sprite* getPage(int i) const { return _pages[i]; }

private:
    UI_Rule() = default;
    // Moves all pages so that page `k` (0-based) ends at x = 0, at the page speed.
    void goToPage(int k);
    void placePages(float firstX);
    void stopPages();
    float pageX(int i) const;

    engine::Sprite* _pages[kPages] = {};
    engine::Vec2 _touchStart;
    float _lastX = 0.f;
    int64_t _touchStartTime = 0;
    int64_t _touchEndTime = 0;
    bool _moved = false;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::EventListenerKeyboard* _keyListener = nullptr;
};

/*
 * Runs the program one frame at a time and holds the state that frames share: the scene stack, the
 * view fit, the input buffers and the draw list. Scene calls record a target in _nextScene, and
 * step() carries the change out at the start of the following frame, so that the running scene is
 * not torn down while its own code is running. Input passes from handleInput() through
 * dispatchTouches() to the event dispatcher, with touch points turned into design units on the
 * way. Drawing walks the running scene into the draw list, either within the step or later when
 * getDrawList() asks for it.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/ApplicationDelegate.h"
#include "engine/base/Log.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes that outlive main() still unregister themselves through it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()) {
    registerSystemUpdates();
    fitDesignResolution();
}

// Ticks the action manager from the scheduler at system priority. The constructor calls this, and
// reset() calls it again because unscheduleAll() drops this entry too.
void Director::registerSystemUpdates() {
    ActionManager* actions = _actionManager.get();
    _scheduler->scheduleUpdate(actions, Scheduler::kPrioritySystem, false, [actions](float dt) { actions->update(dt); });
}

// ---- Backend and view -----------------------------------------------------------------------------------

void Director::setBackend(std::unique_ptr<Backend> backend) {
    // An open backend is closed before it is dropped; the new one starts with no view, so
    // openView() must be called again.
    if (_backend && _viewOpen) _backend->close();
    _backend = std::move(backend);
    _viewOpen = false;
}

bool Director::openView(const std::string& title) {
    if (!_backend) return false;
    if (_viewOpen) return true;
    _viewOpen = _backend->open(static_cast<int>(_frameSize.width), static_cast<int>(_frameSize.height), title);
    if (_viewOpen) {
        // The surface may come out at another size than asked for; the real size then becomes the
        // frame size and the design area is fitted again.
        Size actual = _backend->screenSize();
        if (actual.width > 0.f && actual.height > 0.f && actual != _frameSize) setFrameSize(actual.width, actual.height);
    }
    return _viewOpen;
}

void Director::prepareCachedTextures() {
    if (!_backend || !_viewOpen) return;
    TextureCache::getInstance().forEachTexture([this](Texture2D* texture) { _backend->prepareTexture(texture); });
}

void Director::setFrameSize(float width, float height) {
    // Sizes of zero or less are ignored, which keeps the scale above zero for the divisions in
    // convertScreenToDesign().
    if (width <= 0.f || height <= 0.f) return;
    _frameSize = Size(width, height);
    fitDesignResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) return;
    _designSize = Size(width, height);
    fitDesignResolution();
}

// Takes the smaller of the two ratios so that both sides fit, and splits the space left over
// evenly. A 1280x720 design on a 1920x1200 frame has ratios 1.5 and 1.67: the scale is 1.5, the
// picture 1920x1080 and the offset (0, 60).
void Director::fitDesignResolution() {
    float scaleX = _frameSize.width / _designSize.width;
    float scaleY = _frameSize.height / _designSize.height;
    _viewScale = std::min(scaleX, scaleY);
    _viewportOffset = Vec2((_frameSize.width - _designSize.width * _viewScale) * 0.5f,
                           (_frameSize.height - _designSize.height * _viewScale) * 0.5f);
}

// The negative d flips y. With a 1920x1200 frame, scale 1.5 and offset (0, 60), design y 0 lands
// on screen y 1140 and design y 720 on 60.
AffineTransform Director::getDesignToScreenTransform() const {
    AffineTransform t;
    t.a = _viewScale;
    t.d = -_viewScale;
    t.tx = _viewportOffset.x;
    t.ty = _frameSize.height - _viewportOffset.y;
    return t;
}

// Inverse of getDesignToScreenTransform(). Points in the bars give coordinates outside the design
// area: with a 1920x1200 frame, scale 1.5 and offset (0, 60), screen y 0 becomes 760, above the
// top at 720.
Vec2 Director::convertScreenToDesign(const Vec2& screenPoint) const {
    return Vec2((screenPoint.x - _viewportOffset.x) / _viewScale,
                (_frameSize.height - screenPoint.y - _viewportOffset.y) / _viewScale);
}

Vec2 Director::convertDesignToScreen(const Vec2& designPoint) const {
    return getDesignToScreenTransform().apply(designPoint);
}

// ---- Scenes ---------------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!_sceneStack.empty()) {
        log("Director: runWithScene while a scene runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the old top is released, so that replacing a scene with itself cannot
    // destroy it.
    scene->retain();
    _sceneStack.back()->release();  // the running scene stays alive through _runningScene
    _sceneStack.back() = scene;
    _nextScene = scene;
    // The replaced scene is not expected back, so its actions and timers are removed when it
    // exits; pushScene() clears the flag because a covered scene returns.
    _cleanupRunningScene = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    _sceneStack.push_back(scene);
    _nextScene = scene;
    _cleanupRunningScene = false;
}

void Director::popScene() {
    if (_sceneStack.empty()) return;
    _sceneStack.back()->release();
    _sceneStack.pop_back();
    // With the stack empty there is nothing to enter, so the loop is ended instead; step() returns
    // at once from the next call on.
    if (_sceneStack.empty()) {
        end();
        return;
    }
    _nextScene = _sceneStack.back();
    _cleanupRunningScene = true;
}

void Director::applyNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    if (next == _runningScene) return;  // e.g. a push undone by a pop in the same frame
    if (_runningScene) {
        Scene* leaving = _runningScene;
        _runningScene = nullptr;
        leaving->onExitTransitionDidStart();
        leaving->onExit();
        if (_cleanupRunningScene) leaving->cleanup();
        leaving->release();
    }
    _runningScene = next;
    // A second reference besides the stack's: replaceScene() and popScene() drop the stack's while
    // the scene is still the running one.
    _runningScene->retain();
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
}

// ---- Loop -----------------------------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) _animationInterval = seconds;
}

void Director::step(float dt) {
    if (_ended) return;
    _deltaTime = dt;
    ++_totalFrames;

    if (_nextScene) applyNextScene();

    // The frame's input lives in a buffer kept from frame to frame; input queued while it is handled
    // waits in the other one for the next frame.
    std::vector<InputEvent>& events = _frameInput;
    events.clear();
    // The swap hands the emptied buffer to queueInput(), so listeners that queue input do not grow
    // the vector handleInput() is walking.
    events.swap(_queuedInput);
    if (_backend) _backend->pollEvents(events);
    if (!events.empty()) handleInput(events);

    if (_animating) {
        _scheduler->update(dt);
        _scheduler->runMainThreadJobs();
        if (_backend && _viewOpen && _backend->readsDrawList()) {
            buildDrawList();
        } else {
            _drawListPending = true;
        }
        if (_backend && _viewOpen) _backend->render(_drawList, _clearColor);
    }

    // Runs on stopped frames too. An object fresh from a create() method lives until here unless
    // something has retained it.
    AutoreleasePool::getInstance().clear();
}

void Director::buildDrawList() const {
    _drawListPending = false;
    _drawList.clear();
    // Show-all keeps the picture to the design area; a world larger than the screen would otherwise
    // spill into the bars of a window of another aspect.
    const bool letterboxed = _viewportOffset.x > 0.f || _viewportOffset.y > 0.f;
    if (letterboxed) {
        // The clip is in screen pixels. Bars on opposite sides are equal, so the offset serves as
        // the top edge though the screen's y runs down.
        _drawList.pushClip(Rect(_viewportOffset.x, _viewportOffset.y, _designSize.width * _viewScale,
                                _designSize.height * _viewScale));
    }
    if (_runningScene) _runningScene->visit(_drawList, getDesignToScreenTransform());
    if (letterboxed) _drawList.popClip();
}

const DrawList& Director::getDrawList() const {
    if (_drawListPending) buildDrawList();
    return _drawList;
}

void Director::handleInput(std::vector<InputEvent>& events) {
    for (size_t i = 0; i < events.size();) {
        const InputEvent& event = events[i];
        switch (event.type) {
        case InputEvent::Type::TouchBegan:
        case InputEvent::Type::TouchMoved:
        case InputEvent::Type::TouchEnded:
        case InputEvent::Type::TouchCancelled: {
            // Fingers that changed the same way in a row arrive as one multi-touch event.
            std::vector<const InputEvent*> group;
            size_t j = i;
            while (j < events.size() && events[j].type == event.type) group.push_back(&events[j++]);
            // Began, Began, Moved gives two calls: one with two touches, then one with a single
            // touch.
            dispatchTouches(event.type, group);
            i = j;
            continue;
        }
        case InputEvent::Type::KeyPressed:
        case InputEvent::Type::KeyReleased: {
            EventKeyboard key(static_cast<KeyCode>(event.keyCode), event.type == InputEvent::Type::KeyPressed);
            _eventDispatcher->dispatchEvent(&key);
            break;
        }
        case InputEvent::Type::TextInput: {
            EventCustom text(kEventTextInput);
            // Listeners get a pointer into the frame's input buffer, which is cleared on the next
            // step; text to be kept has to be copied.
            text.setUserData(const_cast<std::string*>(&event.text));
            _eventDispatcher->dispatchEvent(&text);
            break;
        }
        case InputEvent::Type::FileDropped: {
            EventCustom dropped(kEventFileDropped);
            dropped.setUserData(const_cast<std::string*>(&event.text));
            _eventDispatcher->dispatchEvent(&dropped);
            break;
        }
        case InputEvent::Type::ScreenResized:
            // The view follows at once; the application may then choose a new design size for it.
            setFrameSize(static_cast<float>(event.width), static_cast<float>(event.height));
            if (ApplicationDelegate* app = ApplicationDelegate::getInstance()) {
                app->applicationScreenSizeChanged(event.width, event.height);
            }
            break;
        case InputEvent::Type::Quit:
            end();
            break;
        }
        ++i;
    }
}

// Turns a run of raw touch input into one event. A Touch object is made when a finger goes down
// and the same object is reused for its moves until it ends or is cancelled, so listeners can tell
// fingers apart by it.
void Director::dispatchTouches(InputEvent::Type type, const std::vector<const InputEvent*>& group) {
    std::vector<Touch*> touches;
    for (const InputEvent* event : group) {
        Vec2 point = convertScreenToDesign(event->point);
        if (type == InputEvent::Type::TouchBegan) {
            RefPtr<Touch> touch(Touch::create(event->id, point));
            _touches[event->id] = touch;
            touches.push_back(touch.get());
        } else {
            auto it = _touches.find(event->id);
            if (it == _touches.end()) continue;  // a finger we never saw go down
            if (type == InputEvent::Type::TouchMoved || it->second->getLocation() != point) it->second->moveTo(point);
            touches.push_back(it->second.get());
        }
    }
    if (touches.empty()) return;

    EventTouch::EventCode code = type == InputEvent::Type::TouchBegan   ? EventTouch::EventCode::Began
                                 : type == InputEvent::Type::TouchMoved ? EventTouch::EventCode::Moved
                                 : type == InputEvent::Type::TouchEnded ? EventTouch::EventCode::Ended
                                                                        : EventTouch::EventCode::Cancelled;
    // Held until the dispatch is over, even for fingers lifted now.
    std::vector<RefPtr<Touch>> held(touches.begin(), touches.end());
    EventTouch event(code, touches);
    _eventDispatcher->dispatchEvent(&event);
    if (code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled) {
        for (Touch* touch : touches) {
            // Looked up again and compared by pointer, because listeners may have changed the map
            // meanwhile; an id that now belongs to another Touch must stay.
            auto it = _touches.find(touch->getId());
            if (it != _touches.end() && it->second.get() == touch) _touches.erase(it);
        }
    }
}

// Scenes go first, while the scheduler, the action manager and the dispatcher still hold their
// entries; those services are emptied next, then the pool, and the backend after that.
void Director::reset() {
    _nextScene = nullptr;
    if (_runningScene) {
        Scene* leaving = _runningScene;
        _runningScene = nullptr;
        if (leaving->isRunning()) {
            leaving->onExitTransitionDidStart();
            leaving->onExit();
        }
        leaving->cleanup();
        leaving->release();
    }
    std::vector<Scene*> stack;
    stack.swap(_sceneStack);
    for (Scene* scene : stack) {
        scene->cleanup();
        scene->release();
    }
    _touches.clear();
    _queuedInput.clear();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->clearMainThreadJobs();
    registerSystemUpdates();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    // Objects released by the pool may autorelease others; drain until nothing is left.
    for (int round = 0; round < 16 && AutoreleasePool::getInstance().size() > 0; ++round) {
        AutoreleasePool::getInstance().clear();
    }
    setBackend(nullptr);
    _frameSize = Size(1280.f, 720.f);
    _designSize = Size(1280.f, 720.f);
    fitDesignResolution();
    _animationInterval = 1.0 / 60.0;
    _animating = true;
    _ended = false;
    _displayStats = false;
    _clearColor = Color4B::BLACK;
    _totalFrames = 0;
    _deltaTime = 0.f;
    _drawList.clear();
    _drawListPending = false;
}

}  // namespace engine

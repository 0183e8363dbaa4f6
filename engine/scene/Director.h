// The one Director runs the frame loop: it owns the backend, the scene stack, the view (frame size and
// design resolution) and the engine's per-frame services (scheduler, actions, event dispatch).
//
// One step(dt) is one frame, in this order: a pending scene change, input from the backend (and input
// queued by hand) dispatched as events, the scheduler (actions, updates, timers), the jobs other threads
// posted for the main thread, drawing (visit into the draw list when the backend reads one, backend
// render), and the autorelease pool. While the animation is stopped a step still applies scene changes
// and dispatches input, but nothing ticks and nothing is drawn; posted jobs wait for the restart.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/DrawList.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class Touch;

// How the design area is fitted to the frame. Show-all: the whole design area is visible, its aspect
// kept, centred with bars on the sides that do not match.
enum class ResolutionPolicy { SHOW_ALL };

class Director {
public:
    // Name of the custom event that carries typed text (user data: const std::string*, UTF-8).
    static constexpr const char* kEventTextInput = "director_text_input";
    // Name of the custom event of a file dropped onto the window (user data: const std::string*, its path).
    static constexpr const char* kEventFileDropped = "director_file_dropped";

    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

    // ---- Backend and view -----------------------------------------------------------------------------
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return _backend.get(); }
    // Opens the backend's surface at the frame size; the view exists from then on.
    bool openView(const std::string& title);
    bool isViewOpen() const { return _viewOpen; }
    // Has the open view's backend make ahead what it keeps of every texture in the texture cache (see
    // Backend::prepareTexture), so that the first frames drawing them upload nothing.
    void prepareCachedTextures();

    // The device's screen in pixels. Changing it fits the current design resolution again.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return _designSize; }
    // Under show-all the visible area is the whole design area, from the origin.
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    Size getWinSize() const { return _designSize; }
    // Screen pixels per design unit, and where the design area starts on the screen.
    float getViewScale() const { return _viewScale; }
    Vec2 getViewportOffset() const { return _viewportOffset; }
    // Design space (y up) to screen pixels (y down): the root transform of every frame's drawing.
    AffineTransform getDesignToScreenTransform() const;
    Vec2 convertScreenToDesign(const Vec2& screenPoint) const;
    Vec2 convertDesignToScreen(const Vec2& designPoint) const;

    // ---- Scenes ---------------------------------------------------------------------------------------
    // Every change takes effect at the start of the next step.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Covers the running scene, which leaves the running scene graph but keeps its state.
    void pushScene(Scene* scene);
    // Back to the scene below; popping the last scene ends the Director.
    void popScene();
    Scene* getRunningScene() const { return _runningScene; }
    size_t getSceneStackSize() const { return _sceneStack.size(); }

    // ---- Loop -----------------------------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // Asks the host to stop the program after this frame.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }
    // Frame statistics are not drawn on the desktop; kept so that start-up code can switch them off.
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }
    void setClearColor(const Color4B& color) { _clearColor = color; }

    void step(float dt);
    uint64_t getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }
    // What the last frame drew (screen pixels), for captures and tests. For a backend that does not read
    // the list the frame skips it, and it is built here, from the scene as it is now, on first request.
    const DrawList& getDrawList() const;

    // Input to handle on the next step as if the backend had reported it (screen pixels).
    void queueInput(const InputEvent& event) { _queuedInput.push_back(event); }

    // Back to a fresh start: every scene leaves and is cleaned up, all timers, actions, listeners, jobs,
    // touches and pending input go, the pool is drained and the backend is dropped.
    void reset();

private:
    Director();
    void applyNextScene();
    void fitDesignResolution();
    void handleInput(std::vector<InputEvent>& events);
    void dispatchTouches(InputEvent::Type type, const std::vector<const InputEvent*>& group);
    void registerSystemUpdates();
    void buildDrawList() const;

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<Backend> _backend;
    bool _viewOpen = false;

    Size _frameSize{1280.f, 720.f};
    Size _designSize{1280.f, 720.f};
    float _viewScale = 1.f;
    Vec2 _viewportOffset;

    std::vector<Scene*> _sceneStack;  // retained
    Scene* _runningScene = nullptr;   // retained
    Scene* _nextScene = nullptr;      // one of the stack's, entered on the next step
    bool _cleanupRunningScene = false;

    double _animationInterval = 1.0 / 60.0;
    bool _animating = true;
    bool _ended = false;
    bool _displayStats = false;
    Color4B _clearColor = Color4B::BLACK;
    uint64_t _totalFrames = 0;
    float _deltaTime = 0.f;

    mutable DrawList _drawList;
    mutable bool _drawListPending = false;  // a frame was stepped without building its list
    std::vector<InputEvent> _queuedInput;
    std::vector<InputEvent> _frameInput;    // the input of the frame being stepped
    std::map<int, RefPtr<Touch>> _touches;  // fingers currently down, by id
};

}  // namespace engine

/*
 * Runs the engine without a real clock or player, so that tests decide when time passes and what
 * input arrives. The constructor resets the engine's singletons, then sets the clock, log capture,
 * paths and view, and the destructor resets them again. Input is queued on the Director and takes
 * effect in a later step, which advances the manual clock and runs one frame. Since the singletons
 * are shared by the whole process, only one harness should exist at a time.
 */
#include "EngineHarness.h"

#include "engine/backend/Backend.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/RunSummary.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace testsupport {
namespace {

// Runs at both ends of a harness, so a test neither inherits state nor leaves any behind.
void resetEngine() {
    engine::Director::getInstance()->reset();
    engine::KeyValueStore::getInstance()->purge();
    engine::FileUtils::getInstance()->reset();
    engine::Bridge::getInstance()->reset();
    engine::RunSummary::getInstance().clear();
    // The fixed seed makes the shared generator give each test the same sequence.
    engine::Random::shared().seed(std::mt19937::default_seed);
}

}  // namespace

EngineHarness::EngineHarness() : _capture(std::make_shared<Capture>()) {
    // The reset comes first because it would otherwise undo the file paths set below. Lines logged
    // by it are not captured either, as the sink is not yet in place.
    resetEngine();
    engine::Clock::setManual();
    // The sink holds a share of the capture, not a pointer to the harness, so the buffer lives as
    // long as the sink does.
    std::shared_ptr<Capture> capture = _capture;
    engine::setLogSink([capture](const engine::LogLine& line) {
        std::lock_guard<std::mutex> lock(capture->mutex);
        capture->lines.push_back(line);
    });

    // When the directory has no path, the result stays empty; adding the slash alone would name
    // the file system root.
    _writablePath = _writableDir.path().empty() ? std::string() : _writableDir.path() + "/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(resourcesPath());
    files->setWritablePath(_writablePath);

    engine::Director* d = director();
    // Frame and design have the same size, so design points map to the screen without scaling.
    d->setFrameSize(kDesignWidth, kDesignHeight);
    d->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
    useBackend("none");
}

EngineHarness::~EngineHarness() {
    // Resets while the sink and the manual clock are still in place, so what the teardown logs
    // goes to the capture.
    resetEngine();
    engine::setLogSink(nullptr);
    engine::Clock::useReal();
}

engine::Director* EngineHarness::director() const { return engine::Director::getInstance(); }

std::string EngineHarness::resourcesPath() { return SNAKE_TEST_RESOURCES; }

bool EngineHarness::useBackend(const std::string& name) {
    std::unique_ptr<engine::Backend> backend = engine::createBackend(name);
    // An unknown name leaves the current backend in place. When the view fails to open, the new
    // backend has already replaced the old one.
    if (!backend) return false;
    engine::Director* d = director();
    d->setBackend(std::move(backend));
    return d->openView("test");
}

void EngineHarness::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so code that reads it during the step sees the time at the end of
        // that frame.
        engine::Clock::advanceSeconds(dt);
        director()->step(dt);
    }
}

void EngineHarness::advance(float seconds, float dt) {
    // With dt 1/64, 2.5/64 seconds run as two full frames and one of 1/128. Zero or negative
    // seconds run none. dt must be above zero, or the remaining time never shrinks.
    while (seconds > 0.f) {
        float frame = seconds < dt ? seconds : dt;
        step(1, frame);
        seconds -= frame;
    }
}

void EngineHarness::runScene(engine::Scene* scene) {
    if (director()->getRunningScene()) {
        director()->replaceScene(scene);
    } else {
        director()->runWithScene(scene);
    }
    // Steps the Director directly with zero time, since the scene change is applied in a step.
    director()->step(0.f);
}

engine::Scene* EngineHarness::runningScene() const { return director()->getRunningScene(); }

void EngineHarness::queueTouch(int id, const engine::Vec2& designPoint, TouchPhase phase) {
    engine::InputEvent event;
    switch (phase) {
    case TouchPhase::Began: event.type = engine::InputEvent::Type::TouchBegan; break;
    case TouchPhase::Moved: event.type = engine::InputEvent::Type::TouchMoved; break;
    case TouchPhase::Ended: event.type = engine::InputEvent::Type::TouchEnded; break;
    case TouchPhase::Cancelled: event.type = engine::InputEvent::Type::TouchCancelled; break;
    }
    event.id = id;
    // Queued events carry screen points, so the design point is converted here with the view
    // settings of the moment.
    event.point = director()->convertDesignToScreen(designPoint);
    director()->queueInput(event);
}

void EngineHarness::touch(int id, const engine::Vec2& designPoint, TouchPhase phase) {
    queueTouch(id, designPoint, phase);
    step();
}

// Each touch steps once, so a tap takes two frames, or 1/32 of a second of game time.
void EngineHarness::tap(const engine::Vec2& designPoint, int id) {
    touch(id, designPoint, TouchPhase::Began);
    touch(id, designPoint, TouchPhase::Ended);
}

void EngineHarness::queueKey(engine::KeyCode key, bool pressed) {
    engine::InputEvent event;
    event.type = pressed ? engine::InputEvent::Type::KeyPressed : engine::InputEvent::Type::KeyReleased;
    event.keyCode = static_cast<int>(key);
    director()->queueInput(event);
}

void EngineHarness::pressKey(engine::KeyCode key) {
    queueKey(key, true);
    step();
}

void EngineHarness::releaseKey(engine::KeyCode key) {
    queueKey(key, false);
    step();
}

// Checks a node before its children and takes the children in order, so the first match wins when
// a tag occurs twice. A null root gives null, which covers searching when no scene is running.
engine::Node* EngineHarness::findByTag(engine::Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findByTag(child, tag)) return found;
    }
    return nullptr;
}

engine::Node* EngineHarness::findByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

engine::Node* EngineHarness::findByTag(int tag) const {
    return findByTag(runningScene(), tag);
}

engine::Node* EngineHarness::findByName(const std::string& name) const {
    return findByName(runningScene(), name);
}

// Returns a copy made under the lock, so the caller can go through it while logging goes on.
std::vector<engine::LogLine> EngineHarness::logLines() const {
    std::lock_guard<std::mutex> lock(_capture->mutex);
    return _capture->lines;
}

size_t EngineHarness::logCount(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_capture->mutex);
    size_t count = 0;
    for (const auto& line : _capture->lines) {
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        if (line.text.find(text) != std::string::npos) ++count;
    }
    return count;
}

void EngineHarness::clearLog() {
    std::lock_guard<std::mutex> lock(_capture->mutex);
    _capture->lines.clear();
}

}  // namespace testsupport

// The headless harness every suite shares. Constructing it gives a clean engine: the manual clock, a
// fresh temporary writable directory (removed afterwards), the asset tree on the search path, the log
// captured, and the Director on the none backend with a 1280 x 720 design resolution. Destroying it puts
// every engine singleton back (scenes, timers, actions, listeners, jobs, pool, store, files, bridge).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/event/KeyCode.h"
#include "engine/scene/Node.h"
#include "TempDir.h"

namespace engine {
class Director;
class Scene;
}  // namespace engine

namespace testsupport {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EngineHarness {
public:
    // A frame of the fixed step; a power of two, so that sums of frames are exact.
    static constexpr float kFrameDt = 1.f / 64.f;
    static constexpr float kDesignWidth = 1280.f;
    static constexpr float kDesignHeight = 720.f;

    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    engine::Director* director() const;
    const std::string& writablePath() const { return _writablePath; }
    static std::string resourcesPath();

    // Replaces the backend ("none", "offscreen", ...); false when the name is unknown or it cannot open.
    bool useBackend(const std::string& name);

    // Advances the manual clock by dt and runs one Director step, `frames` times.
    void step(int frames = 1, float dt = kFrameDt);
    // Steps for `seconds` of game time in frames of dt (the last frame may be shorter).
    void advance(float seconds, float dt = kFrameDt);
    // Runs (or replaces with) the scene and applies it with one step of zero length, so that the scene is
    // running when this returns and no game time has passed.
    void runScene(engine::Scene* scene);
    engine::Scene* runningScene() const;

    // Input, in design coordinates. queue* only queue it for the next step; the others also step once.
    void queueTouch(int id, const engine::Vec2& designPoint, TouchPhase phase);
    void touch(int id, const engine::Vec2& designPoint, TouchPhase phase);
    // Began then ended on two successive frames.
    void tap(const engine::Vec2& designPoint, int id = 0);
    void queueKey(engine::KeyCode key, bool pressed);
    void pressKey(engine::KeyCode key);
    void releaseKey(engine::KeyCode key);

    // Depth-first search of the subtree, the root included; null when absent.
    static engine::Node* findByTag(engine::Node* root, int tag);
    static engine::Node* findByName(engine::Node* root, const std::string& name);
    // The same from the running scene.
    engine::Node* findByTag(int tag) const;
    engine::Node* findByName(const std::string& name) const;

    // Every line the engine logged since the harness was made (or the log was cleared).
    std::vector<engine::LogLine> logLines() const;
    // Lines whose text contains `text`.
    size_t logCount(const std::string& text) const;
    bool logContains(const std::string& text) const { return logCount(text) > 0; }
    void clearLog();

private:
    struct Capture {
        mutable std::mutex mutex;
        std::vector<engine::LogLine> lines;
    };

    TempDir _writableDir;
    std::string _writablePath;  // _writableDir's path with a trailing slash
    std::shared_ptr<Capture> _capture;
};

// A GoogleTest fixture that owns a harness for each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { harness = std::make_unique<EngineHarness>(); }
    void TearDown() override { harness.reset(); }

    std::unique_ptr<EngineHarness> harness;
};

}  // namespace testsupport

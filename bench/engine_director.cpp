// Cost of one Director frame over a scene of 10,000 plain nodes with nothing scheduled and nothing drawn
// (the none backend): what the scene graph itself costs per frame, before any game work. The target is a
// median of 100 us or less. Two shapes: one flat layer of 10,000 children (like the food layer), and 100
// groups of 99 children each.
#include <benchmark/benchmark.h>

#include "engine/backend/Backend.h"
#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kFrameDt = 1.f / 60.f;

engine::Director* freshDirector() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setBackend(engine::createBackend("none"));
    director->setFrameSize(1280.f, 720.f);
    director->setDesignResolutionSize(1280.f, 720.f, engine::ResolutionPolicy::SHOW_ALL);
    director->openView("bench");
    return director;
}

// Spread the nodes over the field so that no transform is trivially the identity.
void place(engine::Node* node, int i) {
    node->setPosition(static_cast<float>(i % 100) * 12.f, static_cast<float>(i / 100) * 7.f);
}

void runFrames(benchmark::State& state, engine::Director* director) {
    director->step(0.f);  // enters the scene
    for (auto _ : state) {
        engine::Clock::advanceSeconds(kFrameDt);
        director->step(kFrameDt);
    }
    state.counters["nodes"] = kNodes;
    director->reset();
}

void BM_DirectorFrameFlat(benchmark::State& state) {
    engine::Clock::setManual();
    engine::Director* director = freshDirector();
    auto* scene = engine::Scene::create();
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    for (int i = 1; i < kNodes - 1; ++i) {
        auto* node = engine::Node::create();
        place(node, i);
        layer->addChild(node);
    }
    director->runWithScene(scene);
    runFrames(state, director);
}
BENCHMARK(BM_DirectorFrameFlat)->Unit(benchmark::kMicrosecond);

void BM_DirectorFrameGroups(benchmark::State& state) {
    engine::Clock::setManual();
    engine::Director* director = freshDirector();
    auto* scene = engine::Scene::create();
    int count = 1;
    for (int g = 0; g < 100; ++g) {
        auto* group = engine::Node::create();
        place(group, g);
        scene->addChild(group, g % 3);
        ++count;
        for (int i = 0; i < 99 && count < kNodes; ++i, ++count) {
            auto* node = engine::Node::create();
            place(node, i);
            node->setRotation(static_cast<float>(i));
            group->addChild(node, i % 5 - 2);
        }
    }
    director->runWithScene(scene);
    runFrames(state, director);
}
BENCHMARK(BM_DirectorFrameGroups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The scene a launch and a finished match return to while the start screen and the lobby are not part of
// the build: it offers the two single-player modes and nothing else.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Label;
}  // namespace engine

class LaunchMenu : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(LaunchMenu)
    static engine::Scene* createScene();
    bool init() override;

    // Runs a new single-player match of that room type in a scene tagged as a match.
    static void startSingle(int roomType);

private:
    engine::Label* _endless = nullptr;
    engine::Label* _timed = nullptr;
};

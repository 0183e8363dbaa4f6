// The scene a launch and a finished match return to while the start screen and the lobby are not part of
// the build: the game's title over the lobby's background, the two single-player mode cards and a tip
// line. It offers the single-player modes and nothing else; the lobby's main menu takes its place later.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class MenuItem;
}  // namespace engine

class LaunchMenu : public engine::Layer {
public:
    // The tips among the common texts; one is shown at random under the cards.
    static constexpr int kFirstTipText = 58;
    static constexpr int kLastTipText = 67;

    ENGINE_CREATE_FUNC(LaunchMenu)
    static engine::Scene* createScene();
    bool init() override;
    // Entering the menu ends any online match for good: the room connection closes and no handler of the
    // play scene stays installed.
    void onEnter() override;

    // Runs a new single-player match of that room type in a scene tagged as a match.
    static void startSingle(int roomType);
    // Without the start screen nobody logs in, so a player with no nickname yet plays under a default one
    // (the name over the snake's head and in the leaderboard).
    static void ensurePlayerName();

    // The two mode cards, for the host and tests.
    engine::MenuItem* getEndlessItem() const { return _endless; }
    engine::MenuItem* getTimedItem() const { return _timed; }

private:
    engine::MenuItem* makeCard(const char* image, int roomType);

    engine::MenuItem* _endless = nullptr;
    engine::MenuItem* _timed = nullptr;
};

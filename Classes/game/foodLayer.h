// The container of every food item of a match, one sprite each (z-order 0, tag = id, value attached as the
// sprite's user object). Both kinds of play share it; the single-player rules live in SingleFood.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "game/GameValues.h"

namespace engine {
class Sprite;
}

namespace Snake {
class BroadFood;
class BroadSnakeEat;
}  // namespace Snake

class MapCreate;

// One food item as handed to the layer in bulk.
struct food {
    int id = 0;
    engine::Vec2 position;
    int value = 1;  // mass gained (1, 2 or 3), or a power-up code (1000, 2000, 3000)
    int kind = 0;   // picture: 0-11 for plain food, or a power-up code
};

class foodLayer : public engine::Layer {
public:
    static constexpr int kMagnetCode = game::kMagnetFood;
    static constexpr int kBulletCode = game::kBulletFood;
    static constexpr int kShieldCode = game::kShieldFood;
    // The sprite-frame sheet of every food picture.
    static constexpr const char* kFoodSheet = "node/node.plist";
    static constexpr const char* kGearImage = "game/gear.png";
    static constexpr int kGearZ = 10;
    static constexpr float kGearTurnSeconds = 5.f;
    static constexpr float kEatenFoodFlight = 0.1f;

    ENGINE_CREATE_FUNC(foodLayer)
    bool init() override;

    // Frame name of a kind's picture in the food sheet; empty for an unknown kind.
    static std::string foodSp(int kind);
    static float foodSize(int value);
    // The value attached to a food sprite (0 for a node that carries none).
    static int foodValue(const engine::Node* node);

    void removeFoodCallback(engine::Node* node);

    // --- Online: the server decides what is eaten; this layer only shows it ---

    // The room's food, all at once.
    void initFood(const std::vector<food>& records, MapCreate* map);
    // New food; food shed by a snake is taken off that snake's mass.
    void refreshFood(Snake::BroadFood* message);
    // Food eaten by a snake: its mass or the player's power-up buttons gain it, and it flies into the eater.
    void eatFood(Snake::BroadSnakeEat* message);
    // A gear picture, spinning; drawn only.
    void addGear(int type, int id, const engine::Vec2& point, float scale);

    // The field holds about a thousand sprites at one z-order: insertion order is draw order, so the
    // engine's re-sort before each draw is skipped.
    void visit(engine::DrawList& list, const engine::AffineTransform& parentToScreen) override;

protected:
    // One food sprite at its place with its value attached. An item whose picture is missing still goes on
    // the field as a plain sprite; null only when no sprite can be made at all.
    // A kept item, when there is one, is put down again instead of a new sprite.
    engine::Sprite* addFoodSprite(int tag, int kind, const engine::Vec2& position, int value);
    // Keeps an item that is leaving the field (eaten) to be put down again later, so that a steady match
    // makes its food without allocating. To be called before the item is removed.
    void keepForReuse(engine::Node* item);
    // Makes `count` items ahead to be put down later, so that the first bursts of food (a long snake's
    // remains) find them.
    void prepareSpares(size_t count);

    static constexpr size_t kSpareItemLimit = 2048;
    std::vector<engine::RefPtr<engine::Sprite>> _spareItems;

    MapCreate* _onlineMap = nullptr;
};

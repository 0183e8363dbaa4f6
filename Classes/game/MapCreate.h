// The world layer of a match: the field, the snakes, the food layer and the camera. Online play mirrors the
// server's broadcasts into it; the single-player world derives from it and keeps the bullets-in-flight list,
// the camera offset and the switch-off of the per-frame update on leaving the scene.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class GMSnake;
class PlayScene;
class PlayRank;
class foodLayer;

class MapCreate : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(MapCreate)
    bool init() override;
    ~MapCreate() override;

    void onExit() override;

    // Centres the visible area on a world point; the layer's position is the camera.
    void layerMove(const engine::Vec2& point);
    const engine::Vec2& getMapPos() const { return _mapPos; }

    std::vector<int>& getBulletId() { return _bulletId; }
    const std::vector<GMSnake*>& getSnakeSp() const { return _snakeSp; }
    foodLayer* getFoodLayer() const { return _foodLayer; }
    PlayScene* getPlaySceneTarget() const { return _playScene; }

protected:
    std::vector<int> _bulletId;
    std::vector<GMSnake*> _snakeSp;  // retained
    PlayScene* _playScene = nullptr;
    foodLayer* _foodLayer = nullptr;
    float _lastRadian = 0.f;
    bool _lastSpeed = false;
    int _roomType = 0;
    PlayRank* _playRank = nullptr;
    float _rankTime = 1.0f;
    float _rankPeriod = 1.0f;
    int _ownMess = 0;
    int _killNum = 0;
    bool _inGame = false;
    int _soundFlag = 0;
    engine::Vec2 _mapPos;
    int _bestMess = 0;
};

// A snake simulated on the device (the player's and every robot's): heading, speed, boosting with its mass
// cost, fixed-step movement in which every segment follows the one ahead, growth and shrinkage with the mass,
// and the invincibility, magnet and shield timers. Collisions are the map's business: at every step boundary
// the snake asks its map whether it died.
#pragma once

#include <vector>

#include "game/GMSnake.h"
#include "game/GameValues.h"

class SingleMap;

class SingleSnake : public GMSnake {
public:
    static constexpr int kNormalSpeed = game::kNormalSpeed;
    static constexpr int kBoostSpeed = game::kBoostSpeed;
    static constexpr float kTurnStep = 0.25f;
    static constexpr double kSpacingFactor = 1.2;  // segment spacing in radii
    static constexpr int kBoostFoodFrames = 11;        // frames between two boost food drops
    static constexpr int kBoostCost = 2;
    static constexpr int kBoostMinMass = 62;           // boosting needs more than this
    static constexpr int kBoostStopMass = 61;          // at or below this the boost request is dropped
    static constexpr float kPowerUpSeconds = 5.f;
    static constexpr size_t kReservedSegments = 256;
    static constexpr size_t kReservedExtraChildren = 4;  // the name label and effects riding on the snake
    static constexpr size_t kHeadEffects = 3;            // magnet, shield and a trail riding on the head

    ENGINE_CREATE_FUNC(SingleSnake)
    SingleSnake();
    ~SingleSnake() override;

    void setTarget(SingleMap* map);
    // Room for a body of that many segments, so that growing to it moves none of the snake's lists; every
    // snake has room for kReservedSegments.
    void reserveLength(size_t segments);

    // The first kOwnSprites sprites are kept (without what rode on them) for the same places of the next
    // life's body, so that the head and the creation effect's carrier find their room for effects already
    // made; the plain segments between them and the tail go to the map for any snake.
    void releaseParts() override;
    void resetToNew() override;

    void _initBody(const std::vector<engine::Vec2>& points, const engine::Vec2& nextPoint,
                   const engine::Vec2& mapOffset, int invincibilityMs) override;
    void _reduceBody() override;
    void unbeatTimeUp(float dt) override;
    void update(float dt) override;

    virtual void updateSankePos(float t);
    virtual void _addBody(int newCount);
    virtual void addProper(int code);
    virtual void useProper(int type);
    virtual int getMagnetNum() const { return _magnetNum; }
    virtual int getShieldNum() const { return _shieldNum; }
    virtual int getBulletNum() const { return _bulletNum; }
    virtual void setSnakeDir(float target);

    void setRadian(float radian) { _radian = radian; }
    float getRadian() const { return _radian; }
    void setSpeed(bool boost) { _boostWanted = boost; }
    bool getSpeed() const { return _speedUp; }
    bool getBoostWanted() const { return _boostWanted; }
    int getMoveSpeed() const { return _speed; }
    void setEatDistanse(bool on);
    bool getEatDistanse() const { return _magnetOn; }
    void setShield(bool on);
    bool getShield() const { return _shieldOn; }
    bool getUnBeat() const { return _unbeat; }
    const std::vector<engine::Vec2>& getTargets() const { return _targets; }
    // Time one movement step takes: the head covers exactly one segment spacing in it.
    double stepTime() const;

protected:
    // A dead snake's plain segment when the map has one, so that a robot's spawn makes no sprite.
    engine::Sprite* makeSprite(const std::string& frame) override;

    // The heading after one steering call: the target itself when it is within `step`, else `step` radians
    // closer to it the shorter way, kept in [-pi, pi]. The player turns by kTurnStep, robots by their own.
    static float turnToward(float heading, float target, float step);
    // The heading a new snake starts with: a random one (a draw of the match's random sequence).
    static float newHeading();

    SingleMap* _map = nullptr;
    int _speedCount = kBoostFoodFrames;
    float _radian = 0.f;
    bool _speedUp = false;
    bool _magnetOn = false;
    bool _shieldOn = false;
    float _magnetTime = 0.f;
    float _shieldTime = 0.f;
    float _unbeatTimer = 0.f;
    bool _unbeat = true;
    int _speed = kNormalSpeed;
    float _stepTime = 0.f;
    std::vector<engine::Vec2> _targets;
    int _magnetNum = 0;
    int _shieldNum = 0;
    int _bulletNum = 0;
    engine::Node* _unbeatEffect = nullptr;
    bool _boostWanted = false;
    // Retained: the last life's first sprites, free for the same places of the next body.
    static constexpr size_t kOwnSprites = 3;
    engine::Sprite* _ownSprites[kOwnSprites] = {};
};

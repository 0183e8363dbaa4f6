// One snake as a scene node: identity, mass and the two functions that turn mass into length and thickness,
// the chain of sprites that draws it (head, body segments, tail), the floating name label, the trail effect and
// the power-up and invincibility effects. Locally simulated snakes derive from it; online snakes use it as is.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/GameValues.h"

namespace engine {
class Sprite;
class Label;
class ParticleSystem;
}  // namespace engine

class MapCreate;

class GMSnake : public engine::Node {
public:
    // The power-ups' effects (the shield's also shows a new snake's invincibility) and the name tag's size.
    static constexpr const char* kMagnetEffectFile = "effect/003_citie.plist";
    static constexpr const char* kShieldEffectFile = "effect/002_wudi.plist";
    static constexpr float kNameFontSize = 26.f;
    // Power-up effects on the head and the creation effect on body sprite 2 are found by these tags.
    static constexpr int kMagnetEffectTag = 700;
    static constexpr int kShieldEffectTag = 701;
    static constexpr int kUnbeatEffectTag = 200;
    // A trail with tag 1 lives in the world layer and follows the head; tag 2 rides on the head sprite.
    static constexpr int kWorldTrailTag = 1;
    static constexpr int kHeadTrailTag = 2;
    // Visibility states of an online snake's body sprites, kept in their tags.
    static constexpr int kSpriteNormal = 0;
    static constexpr int kSpriteCulled = 1;
    static constexpr int kSpriteShownAgain = 2;
    // Data this much older than its next time, on the world's drawing clock (the server's clock less the
    // playout delay), is stale: the snake waits for the next correction.
    static constexpr int64_t kStaleAfterMs = 100;
    // A sprite whose target lies within this margin of the screen is still drawn.
    static constexpr float kCullMargin = 50.f;
    // Drawn motion assumes frames of this length (60 per second).
    static constexpr double kFrameMs = 16.666666;
    // Extrapolation: the head runs on along the joystick, one step of this length per step time.
    static constexpr float kStepLength = static_cast<float>(game::kNextPointDistance);
    static constexpr int64_t kStepMs = game::nextPointMs(game::kNormalSpeed);
    static constexpr int64_t kBoostStepMs = game::nextPointMs(game::kBoostSpeed);
    // The most a running-on head turns away from the way it faces (radians), as the server turns a snake in
    // one 60 fps frame.
    static constexpr float kRunOnTurn = 0.25f;

    GMSnake();
    ~GMSnake() override;

    // `points` are the initial segment positions, head first, with at least mass / 12 entries.
    void _initSnake(const std::string& nickname, int userId, int skinId, const std::vector<engine::Vec2>& points,
                    const engine::Vec2& nextPoint, int64_t nextTime, int mass, int invincibilityMs,
                    const engine::Vec2& mapOffset);
    // Takes from the shared catalogues this snake's frames and the whole trail-effect table; false when the
    // skin catalogue is missing or broken.
    bool parseJson();

    void addEmitter(int propertyType);
    void deleteEmitter(int propertyType);
    // A null parent puts the trail on the head sprite instead of the world layer.
    void setEffect(int effectId, engine::Node* parent);

    int _getLengthByMess(int mass) const;
    float _getRadiusByMess(int mass) const;
    // Engine rotation (degrees, clockwise) of the direction from b to a; 0 when the points are equal.
    float _getRadian(const engine::Vec2& a, const engine::Vec2& b) const;

    virtual void _initBody(const std::vector<engine::Vec2>& points, const engine::Vec2& nextPoint,
                           const engine::Vec2& mapOffset, int invincibilityMs);
    virtual void _reduceBody();
    virtual void unbeatTimeUp(float dt);

    // --- Online driving ---

    // The online world this snake is drawn in: its camera for culling, its controls for extrapolation.
    void setOnlineMap(MapCreate* map) { _onlineMap = map; }
    // Growth, one frame of movement and, for the player's snake, the camera.
    void update(float dt) override;
    // A new server position for the head, reached at nextTime (local clock).
    virtual void _correctPos(const engine::Vec2& nextPos, int64_t nextTime);
    // One segment more, inserted before the tail; hidden until the next correction shows it.
    void _addBody();
    // One frame of drawn movement towards the path points (or past them while the next one is late).
    void updateSankePos();
    // The whole body as the server has it, head first, for a snake whose path went stale while the server
    // sent nothing of it: the next correction shifts it on and puts the sprites on it at once.
    void _resetPath(const std::vector<engine::Vec2>& points);
    // Whether a world point is on screen or within kCullMargin of it, with the online world's camera.
    bool isNearScreen(const engine::Vec2& point) const;

    int getUserId() const { return _userId; }
    int _getUserId() const { return _userId; }
    int _getMess() const { return _mass; }
    void _addMess(int delta) { _mass += delta; }
    const std::string& getNickName() const { return _nickName; }
    int getSkinId() const { return _skinId; }
    int getUnbeatTime() const { return _unbeatTime; }
    engine::Label* getNameLabel() const { return _nameLabel; }
    engine::Vec2 getNextPos() const { return _pathPoints.empty() ? _nextPoint : _pathPoints.front(); }
    // How far behind the server's clock this snake is drawn (ms): the world's playout delay.
    void setDelay(int64_t delay) { _delay = delay; }
    int64_t getDelay() const { return _delay; }
    int64_t getNextTime() const { return _nextTime; }
    int64_t getInterval() const { return _interval; }
    const std::deque<engine::Vec2>& getPathPoints() const { return _pathPoints; }
    const std::deque<float>& getPathAngles() const { return _pathAngles; }
    const std::deque<engine::Vec2>& getDrawnPos() const { return _drawnPos; }
    // Whether the last frame left this snake standing because its data was stale.
    bool isStale() const { return _stale; }

    const std::vector<engine::Sprite*>& getBody() const { return _body; }
    engine::ParticleSystem* getEmitter() const { return _emitter; }
    const std::string& getHeadFrame() const { return _headFrame; }
    const std::vector<std::string>& getBodyFrames() const { return _bodyFrames; }
    const std::vector<std::string>& getTailFrames() const { return _tailFrames; }
    const std::string& getFrameSheet() const { return _plist; }
    const std::unordered_map<int, std::string>& getEffectTable() const { return *_effects; }

protected:
    // Head, body and tail sprites, the name label and the creation effect: the steps every kind of snake
    // shares when its body is built.
    void _buildSprites(const std::vector<engine::Vec2>& points, const engine::Vec2& nextPoint);
    // A sprite showing `frame` for the body being built (a plain one when the frame is missing).
    virtual engine::Sprite* makeSprite(const std::string& frame);
    // The creation effect on body sprite 2; the caller schedules its removal.
    void _addUnbeatEffect();
    // A particle effect riding on `carrier` (it moves with it), centred on it.
    void attachEffect(engine::Sprite* carrier, const char* file, float scale, int z, int tag);
    // Shrinking, as every kind of snake does it: the tail jumps to the segment ahead of it, which goes, and
    // takes its z-order and the tail frame of the mass before the removal. False (nothing done) with fewer
    // than three sprites.
    bool _dropSegmentBeforeTail();
    const std::string& bodyFrame(int index) const;  // entry 0 for odd indices, entry 1 for even
    const std::string& tailFrame(int entry) const;

    std::vector<engine::Sprite*> _body;    // retained; index 0 is the head, the last entry the tail
    std::deque<engine::Vec2> _pathPoints;  // online: the positions received for the snake
    std::deque<float> _pathAngles;         // online: one heading per path point
    std::string _headFrame;
    std::vector<std::string> _bodyFrames;
    std::vector<std::string> _tailFrames;
    std::string _nickName;
    engine::Label* _nameLabel = nullptr;
    engine::ParticleSystem* _emitter = nullptr;  // retained; its parent may be the world layer
    // The catalogue's table as it was read when this snake took it, shared rather than copied; never null.
    std::shared_ptr<const std::unordered_map<int, std::string>> _effects;
    std::deque<engine::Vec2> _drawnPos;    // online
    const int _labelOffset = 30;
    const int _massPerSegment = game::kMassPerSegment;
    const int _baseMass = game::kBaseMass;
    const int _baseRadius = game::kBaseRadius;
    const int _maxRadius = game::kMaxRadius;
    const float _pi = game::kPiF;
    int _userId = 0;
    int64_t _nextTime = 0;
    int _mass = 0;
    int _skinId = 0;
    engine::Size _visibleSize;
    int64_t _delay = 0;
    engine::Vec2 _nextPoint;
    std::string _plist;
    int _unbeatTime = 0;
    int64_t _interval = 0;  // online: ms from the last correction until the path points are reached
    MapCreate* _onlineMap = nullptr;
    bool _stale = false;
};

// The world layer of a match: the field, the snakes, the food layer and the camera. Online play mirrors the
// server's broadcasts into it: the room's snapshot, snakes entering, moving, dying and leaving, bullets,
// power-up states and the end of a timed round; it sends the player's steering upstream and ends the match
// with the game-over panel. The single-player world derives from it and keeps the bullets-in-flight list,
// the camera offset, the rocket and the switch-off of the per-frame update on leaving the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Sequence.h"
#include "game/PlayoutDelay.h"
#include "game/SyncStats.h"

class GMSnake;
class PlayScene;
class PlayRank;
class foodLayer;

namespace Snake {
class RoomInit;
class BroadEnterRoom;
class BroadMove;
class BroadSnakeDie;
class BroadExitRoom;
class BroadAllTimeUp;
class BulletBoomPoint;
class Player;
class Snake;
}  // namespace Snake

class MapCreate : public engine::Layer {
public:
    static constexpr int kSnakeZ = 30;
    static constexpr int kOwnSnakeZ = 31;
    static constexpr int kOnlineBulletZ = 15;
    // The rocket's picture, online and in single play.
    static constexpr const char* kRocketImage = "game/scene_rocket.png";
    // The particle file of its trail.
    static constexpr const char* kRocketTrail = "effect/004_daodan.plist";
    // The effects heard when a snake kills and when it is killed.
    static constexpr const char* kKillSound = "music/killing.ogg";
    static constexpr const char* kKilledSound = "music/bekilled.ogg";
    static constexpr int kOnlineGameOverZ = 100;
    // Steering is sent again once the joystick has turned more than this (5 degrees) or boost changed.
    static constexpr float kSteerThreshold = 0.0872664f;
    // The delay shown on the HUD is refreshed on every this-many-th move broadcast.
    static constexpr int kDelayShownEvery = 10;
    static constexpr float kDieWaitSeconds = 1.0f;
    // proper_status bits.
    static constexpr int kMagnetBit = 2;
    static constexpr int kShieldBit = 4;
    static constexpr int kMagnetType = 2;
    static constexpr int kShieldType = 4;
    // Birth points keep this far from the field's edges.
    static constexpr float kBornMargin = 500.f;
    // Rockets made ahead of a match. Power-ups bring about one bullet every two seconds to the whole
    // field and a rocket flies 1.3 s: a few fly at once (4 at most in measured matches, whatever the
    // number of snakes).
    static constexpr size_t kPreparedRockets = 8;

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

    // --- Online ---

    // Builds the room from the server's snapshot and asks for a birth point; true.
    bool mapInit(Snake::RoomInit* room, PlayScene* scene, PlayRank* hud, int soundFlag);
    // Steering upstream, own mass, leaderboard and countdown.
    void update(float dt) override;
    void newSnake(Snake::BroadEnterRoom* enter);
    void syncSnake(Snake::BroadMove* move);
    void snakeDie(Snake::BroadSnakeDie* die);
    void snakeExit(Snake::BroadExitRoom* exit);
    void snakeTimeUp(Snake::BroadAllTimeUp* timeUp);
    void bulletAttack(int shooterId, const engine::Vec2& from, const engine::Vec2& to, float speed, int bulletId);
    void bulletBack(engine::Node* bullet);
    void bulletExplode(Snake::BulletBoomPoint* boom);
    // Shows the magnet (2) or shield (4) effect on that snake's head; other types do nothing.
    void useProper(int userId, int type);
    // The match is over for the player: the game-over panel.
    void snakeDieWait(float dt);

    // The snake with that user id, or null.
    GMSnake* findSnake(int userId) const;
    GMSnake* getOwnSnake() const;
    int getRoomType() const { return _roomType; }
    // The room's width and height.
    engine::Vec2 getFieldSize() const { return _fieldSize; }
    int getOwnMess() const { return _ownMess; }
    int getKillNum() const { return _killNum; }
    bool isInGame() const { return _inGame; }
    bool isOver() const { return _over; }
    float getLastRadian() const { return _lastRadian; }
    bool getLastSpeed() const { return _lastSpeed; }
    const SyncStats& getSyncStats() const { return _syncStats; }
    const PlayoutDelay& getPlayoutDelay() const { return _playout; }

protected:
    // The rocket picture with its trail, flying from `from` to `to`; its flight ends in bulletBack.
    void launchRocket(int shooterId, const engine::Vec2& from, const engine::Vec2& to, float speed, int bulletId,
                      int zOrder);
    // A snake of the room: built, added to the map and the list.
    GMSnake* addOnlineSnake(const Snake::Player& player, const Snake::Snake& snake, int64_t delay);
    // Off the map and out of the list; nothing when absent.
    void removeSnake(int userId);
    void scheduleDieWait();
    // A sport match is won when the player's snake is the only one left.
    void checkSportWinner();
    void applyProperStatus(int userId, int status);

    std::vector<int> _bulletId;
    // Rockets and their flights, flown again once a flight has ended and the rocket has left the map, so
    // that a shot allocates nothing once as many rockets as ever fly at a time have been made.
    struct RocketFlight {
        engine::RefPtr<engine::Sprite> rocket;
        engine::RefPtr<engine::Sequence> flight;
        engine::MoveTo* move = nullptr;  // the flight's first step, held by it
    };
    RocketFlight* idleRocket();
    // A new rocket and flight, kept; null when none can be made.
    RocketFlight* makeRocket();
    // Makes rockets (with their trails' effects and room in the bullet list) until `rockets` are kept, so
    // that shots up to that many in flight at once allocate nothing; more are made as they are needed.
    void prepareRockets(size_t rockets);
    std::vector<RocketFlight> _rocketFlights;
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
    int _moveCount = 0;
    bool _over = false;  // the die wait is scheduled: the panel comes once
    SyncStats _syncStats;
    PlayoutDelay _playout;  // every snake is drawn this far behind the server's clock
    engine::Vec2 _fieldSize;
};

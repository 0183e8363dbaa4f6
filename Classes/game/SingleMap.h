// The world of a single-player match: a 3200 x 3200 field, the player's snake and the robots, the food field
// and optional gears. It spawns snakes and keeps their number up, moves the camera with the player, decides
// every collision (walls, gears, snake against snake), turns dead snakes into food, keeps the leaderboard
// order, maintains the food-density grid and ends the match.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Sequence.h"
#include "game/GameValues.h"
#include "game/MapCreate.h"
#include "game/MatchStats.h"
#include "game/SingleSnake.h"

class SinglePlayScene;
class SingleFood;

// The two food kinds a skin drops: its boost food uses the first, its remains both.
struct foodType {
    int first = 0;
    int second = 0;
};

class SingleMap : public MapCreate {
public:
    static constexpr float kFieldSize = 3200.f;
    static constexpr int kGridCells = 33;          // food grid cells of 100 x 100 per side
    static constexpr int kGridCellSize = 100;
    static constexpr float kWallMargin = game::kWallMargin;            // the same for every radius
    static constexpr float kContactDistance = game::kContactDistance;  // does not grow with mass
    static constexpr int kPopulation = 11;          // the player and ten robots
    static constexpr int kFirstRobotId = -1000;
    static constexpr int kRobotNames = 50;
    static constexpr int kGearTagBase = 1000;
    static constexpr int kSnakeZ = game::kSnakeZ;
    static constexpr int kStartMass = game::kStartMass;
    static constexpr int kStartInvincibleMs = game::kStartInvincibleMs;
    static constexpr float kBulletSpeed = 750.f;
    static constexpr float kBulletRange = 1000.f;
    static constexpr float kBulletHitDistance = 52.f;

    // Decodes the world's pictures (background, gear, rocket) ahead of the first match.
    static void preloadPictures();
    // The names robots take, in table order.
    static std::vector<std::string> robotNames();

    // What reserveForSnakes makes ready for each snake in play, and for the match besides.
    // Eaten food flies 0.1 s (6 frames) and a snake eats a few items a frame at most, even along a dead
    // snake's remains: measured peaks stay under 3 flights per snake in steady play and reach 14 when a
    // whole field is dropped under a hundred new snakes at once.
    static constexpr size_t kFlightsPerSnake = 16;
    // A snake's own update and those of the effects it can wear at once: its trail, the invincibility
    // glow, a shield and a magnet.
    static constexpr size_t kUpdatesPerSnake = 5;
    // The match's other updates and action runners: field, food, HUD, controls, gears, rockets.
    static constexpr size_t kMatchUpdates = 32;
    static constexpr size_t kMatchActionTargets = 32;
    // The nodes of the longest snake expected to leave the scene at once (its segments, name and
    // effects), each walked and paused on the way out: 4,096 segments hold some 49,000 mass, many times
    // the food a field holds. A longer one still leaves; the walk and pause lists grow for it.
    static constexpr size_t kLongestSnakeNodes = 4096;

    ENGINE_CREATE_FUNC(SingleMap)
    bool init() override;
    ~SingleMap() override;

    bool singleMapInit(int roomType, SinglePlayScene* scene, PlayRank* hud, int soundFlag);
    // Makes ready what the match's frames would otherwise grow for `snakes` snakes in play: the effects
    // they may wear (every snake the same one at once), eaten food's flights, rockets, the scheduler's
    // and action manager's entries, the map's child list and room for the walks of a long snake leaving.
    // At the start for the match's own population, and again by whoever keeps more snakes in play; the
    // sizes only grow. Past them everything still works, and grows as it must.
    void reserveForSnakes(size_t snakes);
    void update(float dt) override;

    // Non-zero when the snake with that id died in this call.
    int snakeCrash(int userId);
    void snakeDie(int index);
    void snakeRemove(int userId);
    // A plain body segment of a snake that has died and gone, for a growing snake to take instead of a new
    // sprite; null when none is free.
    engine::Sprite* takeSpareSegment();
    // Keeps a plain segment that a snake is letting go of (shrinking) for the next one to grow.
    void keepSpareSegment(engine::Sprite* segment);
    // Makes plain segments until kPreparedSegments are kept: at the start, and after robots are spawned
    // outside the match's frames (they build their bodies from kept segments, which growing snakes need).
    void reserveSegments();
    // Robots that have died and gone, kept to be born again as the next robots (at most kSpareRobotLimit).
    size_t getSpareRobotCount() const { return _spareRobots.size(); }
    static constexpr size_t kSpareRobotLimit = 16;
    void snakeDieWait(float dt);
    void snakeTimeOut();
    void newSnake();
    void foodSpeedUp(const engine::Vec2& point, int skinId);
    void setFoodDistribution();
    bool parseJson();

    // Spends one power-up of that snake: magnet and shield go on at once, a bullet flies ahead of the head.
    void useProper(int userId, int propertyType);
    void bulletAttack(int shooterId, const engine::Vec2& from, const engine::Vec2& to, float speed, int bulletId);
    void bulletExplode(int bulletId, const engine::Vec2& point);
    // One decision tick of every robot (every snake but the player's), every 0.15 s.
    void robotUpdate(float dt);
    // Eaten food flies into the eater's head, then goes.
    void foodMove(engine::Node* food, const engine::Vec2& headPosition);
    void foodCallBack(engine::Node* food);

    SinglePlayScene* getSinglePlay() const { return _singlePlay; }
    std::vector<engine::RefPtr<SingleSnake>>& getSingleSnake() { return _singleSnake; }
    const std::vector<engine::RefPtr<SingleSnake>>& getSingleSnake() const { return _singleSnake; }
    SingleFood* getSingleFood() const { return _singleFood; }
    const std::map<int, foodType>& getSkinFood() const { return _skinFood; }
    int getFoodDistribution(int row, int column) const { return _foodGrid[row][column]; }
    // Rows of the food grid, [row][column]; the robots search it. Rebuilt at the start of each robot tick.
    std::vector<std::vector<int>>& getFoodGrid() { return _foodGrid; }
    MatchStats& getMatchStats() { return _matchStats; }
    const MatchStats& getMatchStats() const { return _matchStats; }
    int getKillNum() const { return _kills; }
    int getFinalMass() const { return _finalMass; }
    int getGearNum() const { return _gearNum; }
    int getRoomType() const { return _singleRoomType; }
    int getNextRobotId() const { return _nextRobotId; }
    int getNextRobotName() const { return _nextRobotName; }
    // The player's snake, or null once it has died or timed out.
    SingleSnake* getPlayerSnake() const;
    // True once the match is over for the player (death or time-out), until the panel takes over.
    bool isPlayerOut() const { return _playerOut; }

protected:
    int indexOf(int userId) const;
    bool isPlayer(const SingleSnake* snake) const;
    // A kill by the player: counted, and heard when sound effects are on.
    void creditKill();
    // Two items of the skin's kinds per sprite, scattered within 10 units.
    void dropRemains(const SingleSnake* snake);
    void keepSegments(const SingleSnake* snake);
    // Keeps a robot that has died and left the world, its sprites let go, for the next spawn; false when it
    // is not kept (the player's snake, a snake still in the world, or the list is full).
    bool keepSpareRobot(SingleSnake* snake);
    // A kept robot no one else holds, reset to the state of a new one; null when there is none.
    engine::RefPtr<SingleSnake> takeSpareRobot();
    // The start body of a spawn at that point, in a list kept for every spawn.
    const std::vector<engine::Vec2>& spawnBody(const engine::Vec2& spawn);
    foodType foodOfSkin(int skinId) const;
    engine::Vec2 randomSpawnPoint() const;

    float _rankTime = 1.0f;
    float _rankPeriod = 1.0f;
    SinglePlayScene* _singlePlay = nullptr;
    // The map's own hold on every live snake: a dying snake leaves the layer first and stays alive here until
    // its remains are dropped.
    std::vector<engine::RefPtr<SingleSnake>> _singleSnake;
    PlayRank* _hud = nullptr;
    SingleFood* _singleFood = nullptr;
    std::map<int, foodType> _skinFood;
    int _kills = 0;
    int _singleRoomType = game::kSingleEndlessRoom;
    int _finalMass = 0;
    int _gearNum = 0;
    int _nextRobotId = kFirstRobotId;
    int _singleSoundFlag = 0;
    int _nextRobotName = 1;
    std::vector<std::vector<int>> _foodGrid;
    bool _playerOut = false;
    MatchStats _matchStats;
    // The actions of eaten food's flights, run again once a flight has ended, so that eating allocates none.
    struct FoodFlight {
        engine::RefPtr<engine::Sequence> flight;
        engine::MoveTo* move = nullptr;  // the flight's first step, held by it
    };
    std::vector<FoodFlight> _foodFlights;
    // A new flight, kept; null when none can be made.
    FoodFlight* makeFoodFlight();
    size_t _reservedSnakes = 0;
    std::vector<int> _bulletsInFlight;
    // Segments of dead snakes (not heads or tails, nothing attached), free once their snake is gone.
    static constexpr size_t kSpareSegmentLimit = 4096;
    // Made at the start, so that the first snakes to grow find segments before any snake has died.
    static constexpr size_t kPreparedSegments = 512;
    std::vector<engine::RefPtr<engine::Sprite>> _spareSegments;
    std::vector<engine::RefPtr<SingleSnake>> _spareRobots;  // every one a RobotSnake
    std::vector<engine::Vec2> _spawnBody;
    std::vector<std::string> _robotNames;  // read once per match: every new robot's label makes room for them
    size_t _nextFoodFlight = 0;
};

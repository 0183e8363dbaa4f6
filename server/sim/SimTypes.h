// Plain values the match simulation hands out: points, ids, room types, power-up types and the read-only
// views of snakes, food, gears and bullets. Nothing here knows the wire; the room server copies these into
// protocol messages field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
};

// A snake is named by the id the wire uses for it: a player's user id (positive) or a robot's id (negative,
// handed out by the world from -1000 down). Ids are unique among the live snakes of one world.
using SnakeId = int32_t;
constexpr SnakeId kNoSnake = 0;  // "nobody": the murderer of a wall death, the victim of an absorbed rocket

enum class RoomType : int { Endless = 0, TimeLimited = 1, Sport = 2 };

// Property types as the protocol numbers them; only 1, 2 and 4 can be used.
enum PropType : int { Prop_Gear = 0, Prop_Bullet = 1, Prop_Magnet = 2, Prop_Shield = 4 };

// proper_status of a snake: the bit values equal the property types (2 magnet on, 4 shield on).
constexpr int kStatusMagnet = Prop_Magnet;
constexpr int kStatusShield = Prop_Shield;

// Food codes of the power-ups lying on the field; plain food has values 1-3 and kinds 0-11.
constexpr int kFoodMagnet = 1000;
constexpr int kFoodBullet = 2000;
constexpr int kFoodShield = 3000;

// Why a call of the world refused its input. Nothing is changed when the answer is not Ok.
enum class SimResult : int {
    Ok = 0,
    UnknownSnake,   // no live snake with that id
    DuplicateId,    // a live snake already has that id
    BadId,          // a player id must be positive, a robot id negative or 0 (world picks one)
    BadAngle,       // not a finite number
    BadPoint,       // not finite, or outside the band where snakes may be born
    BadType,        // not a usable power-up type (1, 2, 4)
    NotHeld,        // the snake holds none of that power-up
    RoomFull,       // the world holds its maximum number of snakes
    MatchOver,      // the match has ended (time up, or a sport match decided)
};
const char* simResultName(SimResult result);

// One food item (BroadFood.food / RoomInit.food). `shedder` is the snake that dropped it while boosting
// (the client takes `value` off that snake's mass when it draws the item), kNoSnake otherwise.
struct FoodItem {
    int32_t id = 0;
    Vec2 point;
    int value = 0;  // mass it gives (1-3) or a power-up code (1000, 2000, 3000)
    int kind = 0;   // picture: 0-11 or the power-up code
    SnakeId shedder = kNoSnake;
};

// A snake as RoomInit and BroadEnterRoom describe it. `pos` holds one point per body segment (mass / 12),
// where the segments stand now; `nextpos` is where the head arrives at `nexttimeval` (the step in progress).
struct SnakeView {
    SnakeId id = kNoSnake;
    bool robot = false;
    std::string nickname;
    int skin = 0;
    int effect = 0;            // trail effect id (vision_status); 0 = none
    std::vector<Vec2> pos;
    Vec2 nextpos;
    int64_t nexttimeval = 0;   // server ms
    int mass = 0;
    int unbeatMs = 0;          // creation invincibility left, ms (unbeattime)
    int properStatus = 0;      // kStatusMagnet | kStatusShield
    int kills = 0;
};

// A gear: a deadly obstacle (Property with prop_type 0; data = scale of the 132-unit picture).
struct GearView {
    int32_t id = 0;
    Vec2 point;
    float scale = 1.f;
    float killRadius = 0.f;  // a head this close dies
};

// A rocket in flight (RoomInit.bullet, BroadShotBullet.bullet).
struct BulletView {
    int32_t bulletId = 0;
    SnakeId shooter = kNoSnake;
    Vec2 now;     // where it is at the time asked
    Vec2 end;     // where its flight ends
    float speed = 0.f;
};

// What a snake did in the match, for the account's totals and the day's bests.
struct SnakeTotals {
    SnakeId id = kNoSnake;
    bool robot = false;
    bool alive = false;
    int mass = 0;       // now, or when it died / the match ended
    int maxMass = 0;
    int kills = 0;
    int foodEaten = 0;  // mass gained by eating
};

// Everything RoomInit needs, at one server time.
struct Snapshot {
    int64_t timeval = 0;
    RoomType roomType = RoomType::Endless;
    int width = 0;
    int height = 0;
    int limitLeftMs = 0;  // time-limited and sport rooms: ms until time is up (limittime); 0 otherwise
    std::vector<FoodItem> food;
    std::vector<SnakeView> snakes;
    std::vector<GearView> gears;
    std::vector<BulletView> bullets;
};

}  // namespace sim

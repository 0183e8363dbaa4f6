// The values every part of a match agrees on: room types, power-up and food codes, pi, the C library's
// random draw, the z-order bands and the mass model. Each value is written once here; the values that follow
// from others are built from them, so that changing the base radius moves the contact reach and the wall
// margin with it. Code sets are unscoped enums over int, so that they go wherever the game's interfaces take
// the plain int they always took.
#pragma once

#include <cstdlib>

namespace game {

// ---- Room types ---------------------------------------------------------------------------------------
// 0-2 are the protocol's room types; every room type up to kLastOnlineRoom is played online.
enum RoomType : int {
    kOnlineEndlessRoom = 0, kOnlineTimedRoom = 1, kSportRoom = 2, kSingleEndlessRoom = 3, kSingleTimedRoom = 4
};
constexpr int kLastOnlineRoom = kSportRoom;

// ---- Power-ups ----------------------------------------------------------------------------------------
// The protocol's property types, which the controls, the robots and the map spend power-ups by.
enum PropType : int { kPropGear = 0, kPropBullet = 1, kPropMagnet = 2, kPropShield = 4 };
// A power-up lying on the single-player field is a food item whose kind and value are one of these codes.
enum PowerUpFood : int { kMagnetFood = 1000, kBulletFood = 2000, kShieldFood = 3000 };
// Plain food has pictures 0 .. kPlainFoodKinds - 1.
constexpr int kPlainFoodKinds = 12;

// ---- Angles -------------------------------------------------------------------------------------------
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// The float the snakes' degree conversions use (3.1415927f).
constexpr float kPiF = static_cast<float>(kPi);
constexpr float kHalfTurnDegrees = 180.f;

// ---- Randomness ---------------------------------------------------------------------------------------
// lrand48() draws whole numbers from [0, 2^31).
constexpr double kRandRange = 2147483648.0;
// One lrand48() draw scaled into [0, 1).
inline double unitRandom() { return lrand48() / kRandRange; }

// ---- Z-order bands ------------------------------------------------------------------------------------
// The play scene's layers, bottom to top; the game-over panel covers them all.
enum SceneZ : int { kBackdropZ = 0, kMapZ = 5, kControlZ = 50, kHudZ = 100, kGameOverZ = 1000 };
// Inside the world layer: the field picture, the food (and food flying into a head), gears, rockets, snakes.
enum WorldZ : int {
    kBackgroundZ = 5, kFoodLayerZ = 10, kEatenFoodZ = kFoodLayerZ, kGearZ = 15, kBulletZ = 20, kSnakeZ = 30
};
// Inside a snake: sprite i at kHeadZ - i, so the head is drawn above the body and each segment above the
// one behind it; the name label and a trail riding on the head go above them all.
enum SnakeZ : int { kHeadZ = 1000, kLabelZ = kHeadZ + 1, kTrailZ = kHeadZ + 1 };
constexpr int segmentZ(int index) { return kHeadZ - index; }

// ---- The mass model -----------------------------------------------------------------------------------
// Segment count = mass / kMassPerSegment; radius = kBaseRadius grown by a kBaseRadius for every
// kRadiusGrowthMass above kBaseMass, at most kMaxRadius.
constexpr int kMassPerSegment = 12;
constexpr int kBaseMass = 60;
constexpr int kBaseRadius = 17;
constexpr int kMaxRadius = 20;
constexpr double kRadiusGrowthMass = 1000.0;
// Every snake is born at the base mass, invincible for a while.
constexpr int kStartMass = kBaseMass;
constexpr int kStartInvincibleMs = 3000;
// Contact and walls are measured with the base radius whatever a snake's size: two heads touch at twice it.
constexpr float kContactDistance = 2.f * kBaseRadius;
constexpr float kWallMargin = static_cast<float>(kBaseRadius);

// ---- Motion -------------------------------------------------------------------------------------------
constexpr int kNormalSpeed = 250;  // units per second
constexpr int kBoostSpeed = 500;
constexpr int kMsPerSecond = 1000;
// A new snake heads for a point this far ahead and reaches it after the time that distance takes.
constexpr int kNextPointDistance = 23;
constexpr int nextPointMs(int speed) { return kNextPointDistance * kMsPerSecond / speed; }

}  // namespace game

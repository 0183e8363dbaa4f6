// How one room's world is built. Defaults are the single-player field and rules; the room server sets the
// room type, limit, fill target and seed per room.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimTypes.h"

namespace sim {

struct WorldConfig {
    RoomType roomType = RoomType::Endless;
    // Time-limited and sport rooms end this long after the world was created (BroadAllTimeUp).
    int64_t limitMs = 300000;
    float width = 3200.f;
    float height = 3200.f;
    // The room server calls World::tick this often. Steps keep their own 92/46 ms schedule whatever the
    // tick (it only bounds how late a step is announced); a tick that comes more than 10 ticks late counts
    // as a stall, and the steps it missed are skipped rather than replayed in one burst.
    int tickMs = 46;
    // Endless and time-limited rooms are topped up with robots until they hold this many snakes (players
    // included), at the end of every tick. Sport rooms get no robots of their own: the room adds its seats'
    // robots.
    int robotFill = 11;
    int maxSnakes = 512;
    // Plain food on the field: this many at the start; every 5 s, batches of 100 until it holds as many.
    int foodTarget = 1000;
    // Power-ups: 5 dropped every 3 s while fewer than this many lie on the field.
    int maxPowerUps = 60;
    int gearCount = 0;
    uint64_t seed = 1;
    // Skin -> the two food kinds its boost food and remains use (the "food" entries of the skin catalogue,
    // by position). A skin outside the table drops kinds skin mod 12 and (skin + 6) mod 12.
    std::vector<std::array<int, 2>> skinFood;
    // Robot names drawn in turn; empty gives "Robot 1", "Robot 2", ...
    std::vector<std::string> robotNames;
};

}  // namespace sim

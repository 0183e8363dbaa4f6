/*
 * Converts mass and kills to gold: mass 57 with 2 kills earns 25.
 */
#include "room/MatchReward.h"

#include <algorithm>

int32_t MatchReward::gold(int32_t mass, int32_t kills) {
    return std::max(0, mass) / kMassPerGold + std::max(0, kills) * kGoldPerKill;
}

// The gold a finished match earns its player: some for the mass the snake ended with, more for each snake
// it killed. A snake that dies at birth still earns a little, so that every match counts for something.
#pragma once

#include <cstdint>

class MatchReward {
public:
    static constexpr int32_t kMassPerGold = 10;
    static constexpr int32_t kGoldPerKill = 10;

    static int32_t gold(int32_t mass, int32_t kills);
};

/*
 * Each call adds to a running total, and no method here resets one.
 */
#include "game/MatchStats.h"

// A death that is not a robot's changes nothing.
void MatchStats::snakeDied(bool robot) {
    if (robot) ++_robotDeaths;
}

void MatchStats::bulletFired() { ++_bulletsFired; }

void MatchStats::properEaten() { ++_propersEaten; }

void MatchStats::properUsed() { ++_propersUsed; }

void MatchStats::robotAte(int mass) { _robotFood += mass; }

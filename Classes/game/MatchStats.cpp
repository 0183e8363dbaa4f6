#include "MatchStats.h"

#include "engine/base/RunSummary.h"

namespace {
void publish(const char* key, int value) { engine::RunSummary::getInstance().set(key, value); }
}  // namespace

void MatchStats::snakeDied(bool robot) {
    if (robot) publish("robot_deaths", ++_robotDeaths);
}

void MatchStats::bulletFired() { publish("bullets_fired", ++_bulletsFired); }

void MatchStats::properEaten() { publish("powerups_eaten", ++_propersEaten); }

void MatchStats::properUsed() { publish("powerups_used", ++_propersUsed); }

void MatchStats::robotAte(int mass) { publish("robot_food", _robotFood += mass); }

// The playout delay of the online world: the smoothed age of the move broadcasts plus four times their
// smoothed deviation, 0 before any, never negative, capped for a stall.
#include <gtest/gtest.h>

#include <vector>

#include "game/PlayoutDelay.h"

namespace {

TEST(PlayoutDelayTest, FollowsTheAgeAndCoversItsSpread) {
    struct Case {
        const char* name;
        std::vector<int64_t> ages;
        int64_t atLeast;
        int64_t atMost;
    };
    std::vector<int64_t> steady(50, 100), spread, stall(50, 100), negative(20, -40), faster(50, 100);
    for (int i = 0; i < 50; ++i) spread.push_back(i % 2 ? 70 : 130);
    stall.push_back(5000);
    for (int i = 0; i < 100; ++i) faster.push_back(20);
    const Case cases[] = {
        {"nothing yet", {}, 0, 0},
        {"one broadcast", {80}, 80, 80},
        {"a steady network", steady, 100, 100},
        // Deviation about 30 ms around 100: four of it on top.
        {"a spread of 30 ms either way", spread, 190, 240},
        {"a stall of five seconds", stall, PlayoutDelay::kMaxDelayMs, PlayoutDelay::kMaxDelayMs},
        {"a clock set ahead", negative, 0, 0},
        {"a network that got faster", faster, 20, 22},
    };
    for (const Case& c : cases) {
        PlayoutDelay delay;
        for (int64_t age : c.ages) delay.arrived(age);
        EXPECT_GE(delay.delayMs(), c.atLeast) << c.name;
        EXPECT_LE(delay.delayMs(), c.atMost) << c.name;
        EXPECT_EQ(delay.hasSamples(), !c.ages.empty()) << c.name;
    }
}

}  // namespace

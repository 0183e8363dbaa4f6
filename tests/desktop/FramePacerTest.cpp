// The frame loop's pacing, on the manual clock: a simulated loop runs frames of chosen costs, asks the
// pacer how long to wait and advances the clock by that, as the real loop sleeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineHarness.h"
#include "FramePacer.h"
#include "engine/base/Clock.h"

namespace {

using desktop::FramePacer;

constexpr int64_t kInterval = 16667;  // 60 Hz

class FramePacerTest : public testsupport::EngineTest {
protected:
    // Runs one frame that costs `costUs` and the wait the pacer asks for; returns when the next frame begins.
    int64_t frame(FramePacer& pacer, int64_t costUs, bool synced = false) {
        engine::Clock::advanceUs(costUs);
        const int64_t wait = pacer.frameEnded(engine::Clock::nowUs(), synced);
        EXPECT_GE(wait, 0);
        engine::Clock::advanceUs(wait);
        return engine::Clock::nowUs();
    }
};

TEST_F(FramePacerTest, FramesBeginOnTheDeadlinesWhateverTheyCostAndNeverDrift) {
    FramePacer pacer(kInterval);
    const int64_t start = engine::Clock::nowUs();
    pacer.start(start);
    // Costs from nothing to just under a whole interval, in an uneven pattern; a loop that slept a full
    // interval after each frame would be seconds behind after ten minutes of this.
    const int64_t costs[] = {0, 3000, 16000, 250, 9000, 16666, 1, 12000};
    for (int k = 1; k <= 36000; ++k) {
        const int64_t begins = frame(pacer, costs[k % 8]);
        ASSERT_EQ(begins, start + k * kInterval) << "frame " << k;
    }
    EXPECT_EQ(pacer.skippedSlots(), 0);
}

TEST_F(FramePacerTest, ALateFrameIsCaughtUpWithinItsSlotAndAStallGivesUpTheMissedSlots) {
    FramePacer pacer(kInterval);
    const int64_t start = engine::Clock::nowUs();
    pacer.start(start);
    EXPECT_EQ(frame(pacer, 1000), start + kInterval);
    // 10 ms over its slot: the next frame begins at once, and the one after is back on the grid.
    const int64_t late = frame(pacer, kInterval + 10000);
    EXPECT_EQ(late, start + 2 * kInterval + 10000);
    EXPECT_EQ(frame(pacer, 1000), start + 3 * kInterval);
    EXPECT_EQ(pacer.skippedSlots(), 0);

    // A stall of a quarter second: no burst of frames to catch up; the grid starts again after it. Fourteen
    // deadlines pass during the stall; the frame that begins at once takes one of them.
    const int64_t stalled = frame(pacer, 250000);
    EXPECT_EQ(pacer.skippedSlots(), 13);
    EXPECT_EQ(stalled, start + 3 * kInterval + 250000) << "the next frame begins at once";
    EXPECT_EQ(frame(pacer, 500), stalled + kInterval);
    EXPECT_EQ(frame(pacer, 16000), stalled + 2 * kInterval);
}

TEST_F(FramePacerTest, ANewIntervalTakesOverFromTheNextDeadline) {
    FramePacer pacer(kInterval);
    const int64_t start = engine::Clock::nowUs();
    pacer.start(start);
    EXPECT_EQ(frame(pacer, 100), start + kInterval);
    pacer.setInterval(2 * kInterval);
    EXPECT_EQ(frame(pacer, 100), start + 2 * kInterval) << "the deadline already set stays";
    EXPECT_EQ(frame(pacer, 100), start + 4 * kInterval);
    pacer.setInterval(0);
    EXPECT_GE(pacer.interval(), 1) << "a zero interval would spin";
}

TEST_F(FramePacerTest, ADisplayThatWaitsPacesTheFramesAndAnUnsyncedFrameKeepsTimeFromTheLast) {
    FramePacer pacer(kInterval);
    const int64_t start = engine::Clock::nowUs();
    pacer.start(start);
    // The present waits for the refresh: each frame ends a refresh after the last and the loop goes on at once.
    int64_t t = start;
    for (int k = 0; k < 100; ++k) {
        engine::Clock::advanceUs(16600);
        t += 16600;
        ASSERT_EQ(pacer.frameEnded(engine::Clock::nowUs(), true), 0);
    }
    EXPECT_TRUE(pacer.trustsDisplaySync());
    // Nothing new to show: no present, so the pacer waits one interval from the last paced frame.
    EXPECT_EQ(frame(pacer, 2000, false), t + kInterval);
    EXPECT_EQ(frame(pacer, 2000, false), t + 2 * kInterval);
}

TEST_F(FramePacerTest, PresentsThatClaimSyncButNeverWaitAreSeenThroughAndTheDeadlinesTakeOver) {
    FramePacer pacer(kInterval);
    pacer.start(engine::Clock::nowUs());
    // A virtual display: "synced" presents return at once, frames a millisecond apart.
    int64_t waited = 0;
    int frames = 0;
    while (pacer.trustsDisplaySync() && frames < 100) {
        engine::Clock::advanceUs(1000);
        waited += pacer.frameEnded(engine::Clock::nowUs(), true);
        ++frames;
    }
    EXPECT_FALSE(pacer.trustsDisplaySync());
    EXPECT_EQ(frames, FramePacer::kFastSyncLimit + 1) << "the first synced frame has no period to judge";
    EXPECT_GT(waited, 0) << "the frame that gave the pretence away already waits";
    // From now on the schedule holds, even if presents still claim sync.
    const int64_t begins = frame(pacer, 1000, true);
    EXPECT_EQ(frame(pacer, 1000, true), begins + kInterval);
    EXPECT_EQ(frame(pacer, 1000, true), begins + 2 * kInterval);
}

TEST_F(FramePacerTest, AFastDisplayFrameNowAndThenIsNotTakenForAPretence) {
    FramePacer pacer(kInterval);
    pacer.start(engine::Clock::nowUs());
    // A real display: now and then a present returns early (a refresh just missed), never many in a row.
    for (int k = 0; k < 600; ++k) {
        engine::Clock::advanceUs(k % 5 == 0 ? 1000 : 16600);
        ASSERT_EQ(pacer.frameEnded(engine::Clock::nowUs(), true), 0) << "frame " << k;
    }
    EXPECT_TRUE(pacer.trustsDisplaySync());
}

}  // namespace

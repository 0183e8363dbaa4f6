// When the desktop frame loop starts its next frame. Frames begin on a fixed schedule of deadlines, one
// animation interval apart from the first, so that a frame's own cost never pushes the later ones back (a
// loop that sleeps a whole interval after each frame runs slow and drops frames). A frame that ends late
// starts the next one at once and the schedule stays; one that ends more than a whole interval late gives up
// the slots it missed and the schedule starts again from then, so the game never rushes to catch up.
//
// Where the backend presents with vertical sync, the display's refresh paces the frames and the loop waits
// no further. Some displays (virtual ones) accept vertical sync and never wait: when synced presents keep
// coming much faster than the interval, the pacer stops trusting them and keeps the schedule itself.
//
// All times are microseconds on the engine clock, so that tests drive the pacer with the manual clock.
#pragma once

#include <cstdint>

namespace desktop {

class FramePacer {
public:
    // Synced frames closer together than interval / kFastSyncDivisor count as presents that did not wait.
    static constexpr int64_t kFastSyncDivisor = 4;
    // This many of them in a row, and vertical sync is taken to be a pretence from then on.
    static constexpr int kFastSyncLimit = 8;

    explicit FramePacer(int64_t intervalUs);

    // The schedule starts now: the first deadline is one interval later.
    void start(int64_t nowUs);
    // A new interval (the Director's may change) takes effect from the next deadline on.
    void setInterval(int64_t intervalUs);
    int64_t interval() const { return _intervalUs; }

    // A frame ended at `nowUs`; `syncedToDisplay` is what the backend says of its present. Returns how long
    // to wait before the next frame begins: 0 to begin at once.
    int64_t frameEnded(int64_t nowUs, bool syncedToDisplay);

    // When the next frame is due, if the loop paces it.
    int64_t nextDeadline() const { return _deadlineUs; }
    // Slots given up because a frame ended more than an interval late.
    int64_t skippedSlots() const { return _skippedSlots; }
    bool trustsDisplaySync() const { return _trustSync; }

private:
    int64_t _intervalUs;
    int64_t _deadlineUs = 0;
    int64_t _skippedSlots = 0;
    bool _trustSync = true;
    int64_t _lastSyncedEndUs = -1;  // end of the last frame the display paced, or -1
    int _fastSyncRun = 0;
};

}  // namespace desktop

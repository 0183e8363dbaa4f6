#include "game/SyncStats.h"

#include <algorithm>

void SyncStats::moveArrived(int64_t ageMs) {
    const int64_t bin = std::clamp<int64_t>(ageMs, 0, kMaxTrackedMs);
    ++_ages[static_cast<size_t>(bin)];
    ++_moves;
}

void SyncStats::frame(bool stale) {
    ++_frames;
    if (stale) ++_staleFrames;
}

int64_t SyncStats::delayMedianMs() const {
    if (_moves == 0) return 0;
    // The lower median: the age at which half of the arrivals are counted.
    const int64_t half = (_moves + 1) / 2;
    int64_t seen = 0;
    for (size_t ms = 0; ms < _ages.size(); ++ms) {
        seen += _ages[ms];
        if (seen >= half) return static_cast<int64_t>(ms);
    }
    return kMaxTrackedMs;
}

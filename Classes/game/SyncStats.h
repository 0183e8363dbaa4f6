// What an online match's drawing saw of the network: the age of every move broadcast on arrival (kept as a
// bounded histogram, so that an endless room's hours of play cost no more memory than a minute), how many
// snake positions were corrected, and how many frames showed a snake standing still on stale data.
#pragma once

#include <array>
#include <cstdint>

class SyncStats {
public:
    // Ages are kept to the millisecond up to this; older ones count here.
    static constexpr int kMaxTrackedMs = 5000;

    void moveArrived(int64_t ageMs);
    void corrected() { ++_corrections; }
    // One drawn frame; `stale` when a snake on screen stood still because its data was too old.
    void frame(bool stale);

    // The median age of the move broadcasts, in ms; 0 before the first. Negative ages (a clock set slightly
    // ahead) count as 0.
    int64_t delayMedianMs() const;
    int64_t moves() const { return _moves; }
    int64_t corrections() const { return _corrections; }
    int64_t frames() const { return _frames; }
    int64_t staleFrames() const { return _staleFrames; }

private:
    std::array<int64_t, kMaxTrackedMs + 1> _ages{};
    int64_t _moves = 0;
    int64_t _corrections = 0;
    int64_t _frames = 0;
    int64_t _staleFrames = 0;
};

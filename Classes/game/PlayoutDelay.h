// How far behind the server's clock an online world draws. Move broadcasts travel for a while and not all for
// the same while; drawing each one as if it had just been stamped would leave every snake waiting at its
// target whenever the next broadcast is a little later than the last, and would call data stale that is
// merely in transit. So the world draws on a clock that runs this much behind: the smoothed age of the
// broadcasts plus four times their smoothed deviation (the way a retransmission timer covers a round trip's
// spread), which keeps the next position on hand before the drawing needs it while the delay stays steady,
// and follows the network when it gets slower or faster.
#pragma once

#include <cstdint>

class PlayoutDelay {
public:
    // The weights of a new sample in the smoothed age and in the smoothed deviation.
    static constexpr double kAgeGain = 1.0 / 8.0;
    static constexpr double kDeviationGain = 1.0 / 4.0;
    static constexpr double kDeviationWeight = 4.0;
    // A longer stall than this shows as stale snakes rather than as the whole world drawn seconds late.
    static constexpr int64_t kMaxDelayMs = 500;

    // One broadcast's age on arrival (ms); negative ages (a clock set a little ahead) count as 0.
    void arrived(int64_t ageMs);
    // The delay to draw behind the server's clock, in ms; 0 before the first broadcast.
    int64_t delayMs() const;
    bool hasSamples() const { return _samples > 0; }

private:
    double _age = 0.0;
    double _deviation = 0.0;
    int64_t _samples = 0;
};

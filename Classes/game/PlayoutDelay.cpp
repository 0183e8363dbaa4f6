#include "game/PlayoutDelay.h"

#include <algorithm>
#include <cmath>

void PlayoutDelay::arrived(int64_t ageMs) {
    const double age = static_cast<double>(std::max<int64_t>(0, ageMs));
    if (_samples++ == 0) {
        _age = age;
        _deviation = 0.0;
        return;
    }
    // The deviation is measured against the age as smoothed so far, before this sample moves it.
    _deviation += kDeviationGain * (std::fabs(age - _age) - _deviation);
    _age += kAgeGain * (age - _age);
}

int64_t PlayoutDelay::delayMs() const {
    if (_samples == 0) return 0;
    const double delay = _age + kDeviationWeight * _deviation;
    return std::min<int64_t>(kMaxDelayMs, static_cast<int64_t>(std::llround(delay)));
}

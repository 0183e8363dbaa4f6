#include "FramePacer.h"

#include <algorithm>

namespace desktop {

FramePacer::FramePacer(int64_t intervalUs) : _intervalUs(std::max<int64_t>(1, intervalUs)) {}

void FramePacer::start(int64_t nowUs) {
    _deadlineUs = nowUs + _intervalUs;
    _lastSyncedEndUs = -1;
    _fastSyncRun = 0;
}

void FramePacer::setInterval(int64_t intervalUs) { _intervalUs = std::max<int64_t>(1, intervalUs); }

int64_t FramePacer::frameEnded(int64_t nowUs, bool syncedToDisplay) {
    if (syncedToDisplay && _trustSync) {
        const bool fast = _lastSyncedEndUs >= 0 && nowUs - _lastSyncedEndUs < _intervalUs / kFastSyncDivisor;
        _fastSyncRun = fast ? _fastSyncRun + 1 : 0;
        _lastSyncedEndUs = nowUs;
        if (_fastSyncRun < kFastSyncLimit) {
            // The display paced this frame. A frame it does not pace (nothing new to show) keeps time from here.
            _deadlineUs = nowUs + _intervalUs;
            return 0;
        }
        _trustSync = false;
    } else {
        _lastSyncedEndUs = -1;
        _fastSyncRun = 0;
    }
    if (nowUs - _deadlineUs >= _intervalUs) {
        // More than a whole slot late: the missed slots are given up and the schedule restarts now.
        _skippedSlots += (nowUs - _deadlineUs) / _intervalUs;
        _deadlineUs = nowUs;
    }
    const int64_t due = _deadlineUs;
    _deadlineUs += _intervalUs;
    return due > nowUs ? due - nowUs : 0;
}

}  // namespace desktop

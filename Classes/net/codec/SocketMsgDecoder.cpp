/*
 * Passes messages between two threads through a list under one lock, with ownership following the
 * pointer. admit sets a share that popMsg counts down and size reports; a negative share, the
 * initial state, means no limit.
 */
#include "net/codec/SocketMsgDecoder.h"

#include <algorithm>

#include "net/codec/SocketMsg.h"

SocketMsgDecoder::~SocketMsgDecoder() {
    for (SocketMsg* msg : _msgs) delete msg;
}

bool SocketMsgDecoder::pushMsg(SocketMsg* msg) {
    MutualExclusion::ScopedLock hold(_lock);
    if (_msgs.size() >= size_t(kMaxQueuedMessages)) return false;
    _msgs.push_back(msg);
    return true;
}

SocketMsg* SocketMsgDecoder::popMsg() {
    MutualExclusion::ScopedLock hold(_lock);
    if (_msgs.empty() || _available == 0) return nullptr;
    if (_available > 0) --_available;
    SocketMsg* msg = _msgs.front();
    _msgs.pop_front();
    return msg;
}

int SocketMsgDecoder::size() {
    MutualExclusion::ScopedLock hold(_lock);
    const int count = static_cast<int>(_msgs.size());
    return _available < 0 ? count : std::min(_available, count);
}

int SocketMsgDecoder::queued() {
    MutualExclusion::ScopedLock hold(_lock);
    return static_cast<int>(_msgs.size());
}

int SocketMsgDecoder::admit(int share) {
    MutualExclusion::ScopedLock hold(_lock);
    // Limited to what is queued now, so messages arriving during a drain wait for the next admit:
    // with 10 queued, admit(4) allows 4 and admit(50) allows 10.
    _available = std::min(std::max(share, 0), static_cast<int>(_msgs.size()));
    return _available;
}

void SocketMsgDecoder::noteDropped(const char* reason) {
    ++_dropped;
    _dropReason = reason;
}

#include "net/codec/SocketMsgDecoder.h"

#include "net/codec/SocketMsg.h"

SocketMsgDecoder::~SocketMsgDecoder() {
    for (SocketMsg* msg : _msgs) delete msg;
}

void SocketMsgDecoder::pushMsg(SocketMsg* msg) {
    MutualExclusion::ScopedLock hold(_lock);
    _msgs.push_back(msg);
}

SocketMsg* SocketMsgDecoder::popMsg() {
    MutualExclusion::ScopedLock hold(_lock);
    if (_msgs.empty()) return nullptr;
    SocketMsg* msg = _msgs.front();
    _msgs.pop_front();
    return msg;
}

int SocketMsgDecoder::size() {
    MutualExclusion::ScopedLock hold(_lock);
    return static_cast<int>(_msgs.size());
}

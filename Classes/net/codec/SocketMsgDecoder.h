// Cuts a connection's incoming bytes into messages on the network thread and keeps them, oldest first,
// until the UI thread pops them. The queue is the only state both threads touch, hence its own lock.
#pragma once

#include <list>

#include "net/codec/MutualExclusion.h"

class SocketBuffer;
class SocketMsg;

class SocketMsgDecoder {
public:
    // Results of decode().
    static constexpr int kMessageDecoded = 0;  // one message was taken off the front and queued
    static constexpr int kNeedMoreData = 1;    // the buffer holds no complete message yet
    // The bytes cannot be a valid stream (for example a length field no frame can have); nothing more can
    // be cut from this connection, so the transport fails it instead of waiting forever.
    static constexpr int kStreamBroken = -1;

    SocketMsgDecoder() = default;
    // Messages still queued are deleted: after the decoder is gone nobody could pop them.
    virtual ~SocketMsgDecoder();
    SocketMsgDecoder(const SocketMsgDecoder&) = delete;
    SocketMsgDecoder& operator=(const SocketMsgDecoder&) = delete;

    virtual int decode(SocketBuffer* buffer) = 0;

    void pushMsg(SocketMsg* msg);
    // The oldest message, now owned by the caller, or null when none is queued.
    SocketMsg* popMsg();
    int size();

private:
    MutualExclusion _lock;
    std::list<SocketMsg*> _msgs;
};

// Cuts a connection's incoming bytes into messages on the network thread and keeps them, oldest first,
// until the UI thread pops them. The queue is the only state both threads touch, hence its own lock.
//
// The queue is bounded: a peer that sends faster than the game handles must not grow it without end, so
// pushMsg refuses a message once kMaxQueuedMessages wait, and the transport then fails the connection.
// Handing out can be metered: after admit(n), popMsg hands out at most n messages until the next admit,
// so that one frame's drain handles a bounded share and leaves the rest for the next frame. Until the
// first admit every queued message can be popped.
#pragma once

#include <list>
#include <string>

#include "net/codec/MutualExclusion.h"

class SocketBuffer;
class SocketMsg;

class SocketMsgDecoder {
public:
    // Results of decode().
    static constexpr int kMessageDecoded = 0;  // one frame was taken off the front (queued, or dropped)
    static constexpr int kNeedMoreData = 1;    // the buffer holds no complete message yet
    // The bytes cannot be a valid stream (for example a length field no frame can have); nothing more can
    // be cut from this connection, so the transport fails it instead of waiting forever.
    static constexpr int kStreamBroken = -1;
    // The queue already holds kMaxQueuedMessages: the frame stays in the buffer and the connection fails.
    static constexpr int kQueueFull = -2;

    // Far more than a room sends between two frames, even in a burst after a stall.
    static constexpr int kMaxQueuedMessages = 4096;

    SocketMsgDecoder() = default;
    // Messages still queued are deleted: after the decoder is gone nobody could pop them.
    virtual ~SocketMsgDecoder();
    SocketMsgDecoder(const SocketMsgDecoder&) = delete;
    SocketMsgDecoder& operator=(const SocketMsgDecoder&) = delete;

    virtual int decode(SocketBuffer* buffer) = 0;

    // Appends msg and takes it; false (msg stays the caller's) when the queue is full.
    bool pushMsg(SocketMsg* msg);
    // The oldest message, now owned by the caller, or null when none is queued or this drain's share is
    // used up.
    SocketMsg* popMsg();
    // The messages popMsg would still hand out now.
    int size();
    // Every queued message, handed out now or later.
    int queued();
    // Meters popMsg: from now on it hands out at most `share` messages (fewer when fewer are queued) until
    // the next admit. Returns how many it will hand out.
    int admit(int share);

    // Frames taken off the stream but not queued because they could not be understood, and why the last
    // one was not (a static text; null before the first).
    unsigned long droppedFrames() const { return _dropped; }
    const char* lastDropReason() const { return _dropReason; }

protected:
    // Called by decode for a frame it consumed without queueing a message.
    void noteDropped(const char* reason);

private:
    MutualExclusion _lock;
    std::list<SocketMsg*> _msgs;
    int _available = -1;  // messages popMsg may still hand out; -1 while not metered
    // Written and read by the thread that decodes only.
    unsigned long _dropped = 0;
    const char* _dropReason = nullptr;
};

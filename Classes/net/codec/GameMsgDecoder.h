// The game's decoder: cuts frames (FrameHeader plus one protocol message) off the front of a connection's
// read buffer. Payloads are parsed here, on the network thread, so only finished messages cross to the UI.
#pragma once

#include "net/codec/SocketMsgDecoder.h"

class GameMsgDecoder : public SocketMsgDecoder {
public:
    // kMessageDecoded after removing one frame and queueing its GameMessage, or dropping it (counted in
    // droppedFrames) when its command id is unknown, its payload does not parse or lacks a required field;
    // kNeedMoreData while the front frame is incomplete (the buffer is left as it is); kStreamBroken when
    // the front frame's length field is below the header size or above FrameHeader::kMaxFrameLength;
    // kQueueFull when kMaxQueuedMessages already wait (the buffer is left as it is).
    int decode(SocketBuffer* buffer) override;
};

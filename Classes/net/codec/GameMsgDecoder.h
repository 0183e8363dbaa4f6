// The game's decoder: cuts frames (FrameHeader plus one protocol message) off the front of a connection's
// read buffer. Payloads are parsed here, on the network thread, so only finished messages cross to the UI.
#pragma once

#include "net/codec/SocketMsgDecoder.h"

class GameMsgDecoder : public SocketMsgDecoder {
public:
    // kMessageDecoded after queueing one GameMessage and removing its frame; kNeedMoreData while the
    // front frame is incomplete (the buffer is left as it is); kStreamBroken when the front frame's length
    // field is below the header size or above FrameHeader::kMaxFrameLength.
    int decode(SocketBuffer* buffer) override;
};

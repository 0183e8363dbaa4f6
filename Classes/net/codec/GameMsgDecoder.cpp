#include "net/codec/GameMsgDecoder.h"

#include <memory>

#include "net/codec/FrameHeader.h"
#include "net/codec/GameMessage.h"
#include "net/codec/SocketBuffer.h"

int GameMsgDecoder::decode(SocketBuffer* buffer) {
    if (!buffer || buffer->getLength() < FrameHeader::kSize) return kNeedMoreData;
    const FrameHeader header = FrameHeader::read(buffer->getData());
    // Checked before waiting for the rest: no amount of further data makes such a frame whole.
    if (!FrameHeader::isValidLength(header.length)) return kStreamBroken;
    if (header.length > buffer->getLength()) return kNeedMoreData;
    if (queued() >= kMaxQueuedMessages) return kQueueFull;

    auto msg = std::make_unique<GameMessage>();
    msg->parseFromBuffer(buffer);
    if (msg->getProblem()) {
        // Handlers would only find nothing in it; the transport logs the drop instead.
        noteDropped(msg->getProblem());
    } else if (pushMsg(msg.get())) {
        msg.release();
    } else {
        return kQueueFull;
    }
    buffer->erase(0, header.length);
    return kMessageDecoded;
}

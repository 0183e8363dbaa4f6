#include "net/codec/GameMsgDecoder.h"

#include "net/codec/FrameHeader.h"
#include "net/codec/GameMessage.h"
#include "net/codec/SocketBuffer.h"

int GameMsgDecoder::decode(SocketBuffer* buffer) {
    if (!buffer || buffer->getLength() < FrameHeader::kSize) return kNeedMoreData;
    const FrameHeader header = FrameHeader::read(buffer->getData());
    // Checked before waiting for the rest: no amount of further data makes such a frame whole.
    if (!FrameHeader::isValidLength(header.length)) return kStreamBroken;
    if (header.length > buffer->getLength()) return kNeedMoreData;

    auto* msg = new GameMessage();
    msg->parseFromBuffer(buffer);
    pushMsg(msg);
    buffer->erase(0, header.length);
    return kMessageDecoded;
}

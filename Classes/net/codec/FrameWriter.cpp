/*
 * Checks everything that can refuse a message first, then grows out once and writes header and
 * payload in place behind what it already holds.
 */
#include "net/codec/FrameWriter.h"

#include <google/protobuf/message_lite.h>

#include "net/codec/FrameHeader.h"

int FrameWriter::write(uint16_t cmdId, int32_t userId, const google::protobuf::MessageLite& message, std::string& out) {
    if (!message.IsInitialized()) return -1;
    // This also caches the sizes that SerializeWithCachedSizesToArray uses below, so the message
    // must not change in between.
    const size_t payloadSize = message.ByteSizeLong();
    if (payloadSize > size_t(FrameHeader::kMaxFrameLength - FrameHeader::kSize)) return -1;

    FrameHeader header;
    header.length = static_cast<int32_t>(payloadSize) + FrameHeader::kSize;
    header.userId = userId;
    header.cmdId = cmdId;

    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(header.length));
    char* frame = &out[start];
    header.write(frame);
    message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(frame + FrameHeader::kSize));
    return header.length;
}

// Byte-level frame builders for the codec tests: well-formed frames through FrameWriter, and frames with
// any header at all for the cases no writer would produce.
#pragma once

#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"

// Helpers of the networking tests.
namespace nettest {

inline std::string frameOf(uint16_t cmdId, const google::protobuf::MessageLite& msg, int32_t userId = -1) {
    std::string frame;
    FrameWriter::write(cmdId, userId, msg, frame);
    return frame;
}

// A header with the given length field followed by payload, whatever the two say about each other.
inline std::string rawFrame(uint16_t cmdId, const std::string& payload, int32_t length) {
    std::string frame(FrameHeader::kSize, '\0');
    FrameHeader header;
    header.length = length;
    header.userId = -1;
    header.cmdId = cmdId;
    header.write(&frame[0]);
    return frame + payload;
}

inline std::string rawFrame(uint16_t cmdId, const std::string& payload) {
    return rawFrame(cmdId, payload, static_cast<int32_t>(payload.size()) + FrameHeader::kSize);
}

}  // namespace nettest

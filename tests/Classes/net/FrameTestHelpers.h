// Byte-level frame builders for the codec tests: well-formed frames through FrameWriter, and frames with
// any header at all for the cases no writer would produce. And the reading end: whole frames taken off a
// loopback peer's socket, so that a test server can answer in real frames.
#pragma once

#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

#include "LoopbackServer.h"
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

// One frame as a peer received it.
struct ReceivedFrame {
    FrameHeader header;
    std::string payload;
};

// Reads one whole frame from fd; false when none (or only part of one) arrived in time.
inline bool readFrame(int fd, ReceivedFrame& out, double timeoutSeconds = 5.0) {
    const std::string head = LoopbackServer::readUpTo(fd, FrameHeader::kSize, timeoutSeconds);
    if (head.size() != static_cast<size_t>(FrameHeader::kSize)) return false;
    out.header = FrameHeader::read(head.data());
    if (!FrameHeader::isValidLength(out.header.length)) return false;
    const size_t rest = static_cast<size_t>(out.header.length - FrameHeader::kSize);
    out.payload = LoopbackServer::readUpTo(fd, rest, timeoutSeconds);
    return out.payload.size() == rest;
}

// Reads one frame and parses its payload as T; false when no frame came, or it does not parse.
template <class T>
bool readMessage(int fd, ReceivedFrame& frame, T& message, double timeoutSeconds = 5.0) {
    return readFrame(fd, frame, timeoutSeconds) && message.ParseFromString(frame.payload);
}

inline bool sendFrame(int fd, uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    return LoopbackServer::sendAll(fd, frameOf(cmdId, msg));
}

}  // namespace nettest

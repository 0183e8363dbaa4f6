// Builds the frames we send: header plus serialized message in one contiguous block, ready for one
// SocketClient::send call. Used by the client manager for both connections and by the server alike, so
// that the same request is byte-identical whichever connection carries it.
#pragma once

#include <cstdint>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class FrameWriter {
public:
    // Appends one frame to out and returns its length. Returns -1 and leaves out unchanged when the
    // message lacks a required field (every peer would drop it) or would not fit in one frame.
    static int write(uint16_t cmdId, int32_t userId, const google::protobuf::MessageLite& message, std::string& out);
};

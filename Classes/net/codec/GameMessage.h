// One frame off the wire: its command id and, when the id is registered and the payload parsed, the
// protocol message. A frame that could not be understood leaves the object empty, with the reason in
// getProblem(); the decoder then drops it instead of handing an empty message to the game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <google/protobuf/arena.h>

#include "net/codec/SocketMsg.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

class SocketBuffer;

class GameMessage : public SocketMsg {
public:
    GameMessage() = default;
    ~GameMessage() override;
    GameMessage(const GameMessage&) = delete;
    GameMessage& operator=(const GameMessage&) = delete;

    uint16_t getCmdId() const { return _cmdId; }
    int getMsgCount() const { return static_cast<int>(_msgs.size()); }
    // Owned by this object (it lives exactly as long); null when index is out of range.
    google::protobuf::Message* getMsg(int index) const;

    // Fills this object from the complete frame at the front of buffer, which it leaves as it is.
    // Always 1: a payload that does not parse leaves the object empty rather than failing the stream.
    int parseFromBuffer(SocketBuffer* buffer);
    // Why the last parse left the object empty (a static text), or null when it holds its message.
    const char* getProblem() const { return _problem; }

private:
    uint16_t _cmdId = 0;
    const char* _problem = nullptr;
    // Holds the parsed message with all its parts. A room broadcast is a thousand small objects (every
    // point of every snake); taking them from a few blocks instead of one heap allocation each is what
    // keeps a burst of frames cut from one read as cheap per frame as parsing a single one, and frees
    // them all at once when the handler is done. Created only for a registered command id.
    std::optional<google::protobuf::Arena> _arena;
    std::vector<google::protobuf::Message*> _msgs;  // zero or one entries, owned by _arena
};

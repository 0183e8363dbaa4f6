#include "net/codec/GameMessage.h"

#include <google/protobuf/message.h>

#include "net/codec/FrameHeader.h"
#include "net/codec/SnakeProtoFactory.h"
#include "net/codec/SocketBuffer.h"

// The messages go with the arena that holds them.
GameMessage::~GameMessage() = default;

google::protobuf::Message* GameMessage::getMsg(int index) const {
    if (index < 0 || index >= getMsgCount()) return nullptr;
    return _msgs[static_cast<size_t>(index)];
}

int GameMessage::parseFromBuffer(SocketBuffer* buffer) {
    _problem = "incomplete frame";
    if (!buffer || buffer->getLength() < FrameHeader::kSize) return 1;
    const FrameHeader header = FrameHeader::read(buffer->getData());
    _cmdId = header.cmdId;
    if (!FrameHeader::isValidLength(header.length) || header.length > buffer->getLength()) return 1;

    const SnakeProtoFactory* factory = SnakeProtoFactory::getInstance();
    if (!factory->getPrototype(_cmdId)) {
        _problem = "unknown command id";
        return 1;
    }
    _arena.emplace();
    google::protobuf::Message* msg = factory->create(_cmdId, &*_arena);
    // A message lacking a required field is dropped as a whole. Checked here rather than by ParseFromArray,
    // which would also write a log line for every such frame a peer cares to send.
    const char* payload = buffer->getData() + FrameHeader::kSize;
    if (!msg->ParsePartialFromArray(payload, header.length - FrameHeader::kSize)) {
        _problem = "payload does not parse";
        _arena.reset();
    } else if (!msg->IsInitialized()) {
        _problem = "a required field is missing";
        _arena.reset();
    } else {
        _problem = nullptr;
        _msgs.push_back(msg);
    }
    return 1;
}

// Fuzz entry point for the frame decoder: the input is a byte stream as a peer could send it, arriving in
// reads of a size the first byte chooses, so that frames are split at every possible boundary. Every
// decode result is checked against the header read independently from the bytes: too short or an
// incomplete frame waits and leaves the buffer alone, a length no frame can have breaks the stream, and a
// complete frame is consumed exactly and yields a message, with its command id, exactly when the payload
// parses on its own as the registered type (and then that very message); otherwise it is counted as dropped. Decoding must also terminate
// and never touch memory it does not own (the sanitizer's part).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include "net/codec/FrameHeader.h"
#include "net/codec/GameMessage.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SnakeProtoFactory.h"
#include "net/codec/SocketBuffer.h"

namespace {

// Stops the run the way a sanitizer would, so both drivers report the input that caused it.
void check(bool condition) {
    if (!condition) abort();
}

int32_t readLittleEndian32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The frame at the front of what was in the buffer before decode: what the decoder must have made of it
// (null when it dropped the frame).
void checkDecodedFrame(const std::string& frame, const GameMessage* message) {
    const auto* b = reinterpret_cast<const unsigned char*>(frame.data());
    const uint16_t cmdId = static_cast<uint16_t>(b[8] | b[9] << 8);
    std::unique_ptr<google::protobuf::Message> expected(SnakeProtoFactory::getInstance()->create(cmdId));
    const bool parses = expected && expected->ParseFromArray(frame.data() + FrameHeader::kSize,
                                                             static_cast<int>(frame.size()) - FrameHeader::kSize);
    check(parses == (message != nullptr));
    if (!message) return;
    check(message->getCmdId() == cmdId);
    check(message->getMsgCount() == 1);
    const google::protobuf::Message* msg = message->getMsg(0);
    check(msg != nullptr);
    const std::string once = msg->SerializeAsString();
    check(once == expected->SerializeAsString());
    std::unique_ptr<google::protobuf::Message> again(SnakeProtoFactory::getInstance()->create(cmdId));
    check(again->ParseFromString(once));
    check(again->SerializeAsString() == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Hostile payloads make the message library complain (invalid UTF-8 in debug builds); that is expected
    // here and would only bury a real report.
    static const bool silenced = (google::protobuf::SetLogHandler(nullptr), true);
    (void)silenced;
    if (size == 0) return 0;
    const size_t readSize = 1 + data[0] % 97;
    const uint8_t* next = data + 1;
    size_t left = size - 1;

    GameMsgDecoder decoder;
    SocketBuffer buffer;
    bool broken = false;
    while (left > 0 && !broken) {
        const size_t n = readSize < left ? readSize : left;
        check(buffer.append(next, static_cast<int>(n)));
        next += n;
        left -= n;
        for (;;) {
            const std::string before(buffer.getData(), static_cast<size_t>(buffer.getLength()));
            const unsigned long droppedBefore = decoder.droppedFrames();
            const int result = decoder.decode(&buffer);
            const bool unchanged = std::string(buffer.getData(), static_cast<size_t>(buffer.getLength())) == before;
            if (before.size() < size_t(FrameHeader::kSize)) {
                check(result == GameMsgDecoder::kNeedMoreData && unchanged);
                break;
            }
            const int32_t length = readLittleEndian32(before.data());
            if (length < FrameHeader::kSize || length > FrameHeader::kMaxFrameLength) {
                check(result == GameMsgDecoder::kStreamBroken && unchanged);
                broken = true;
                break;
            }
            if (size_t(length) > before.size()) {
                check(result == GameMsgDecoder::kNeedMoreData && unchanged);
                break;
            }
            check(result == GameMsgDecoder::kMessageDecoded);
            check(std::string(buffer.getData(), static_cast<size_t>(buffer.getLength())) == before.substr(size_t(length)));
            std::unique_ptr<GameMessage> message(static_cast<GameMessage*>(decoder.popMsg()));
            const bool dropped = decoder.droppedFrames() != droppedBefore;
            check(dropped == (message == nullptr));
            check(!dropped || decoder.lastDropReason() != nullptr);
            checkDecodedFrame(before.substr(0, size_t(length)), message.get());
            check(decoder.popMsg() == nullptr);
        }
    }
    check(decoder.popMsg() == nullptr);
    return 0;
}

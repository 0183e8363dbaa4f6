// Fuzz entry point for the frame decoder: the input is a byte stream as a peer could send it, arriving in
// reads of a size the first byte chooses, so that frames are split at every possible boundary. Whatever
// the bytes, decoding must terminate, consume at least a header per decoded frame, never touch memory it
// does not own, and every message it yields must survive a serialize/parse round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include "FrameHeader.h"
#include "GameMessage.h"
#include "GameMsgDecoder.h"
#include "SnakeProtoFactory.h"
#include "SocketBuffer.h"

namespace {

// Stops the run the way a sanitizer would, so both drivers report the input that caused it.
void check(bool condition) {
    if (!condition) abort();
}

void checkMessage(const GameMessage& message) {
    check(message.getMsgCount() <= 1);
    const google::protobuf::Message* msg = message.getMsg(0);
    if (!msg) return;
    const std::string once = msg->SerializeAsString();
    google::protobuf::Message* again = SnakeProtoFactory::getInstance()->create(message.getCmdId());
    check(again != nullptr);
    check(again->ParseFromString(once));
    check(again->SerializeAsString() == once);
    delete again;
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
            const int before = buffer.getLength();
            const int result = decoder.decode(&buffer);
            if (result == GameMsgDecoder::kNeedMoreData) {
                check(buffer.getLength() == before);
                break;
            }
            if (result == GameMsgDecoder::kStreamBroken) {
                check(buffer.getLength() == before);
                broken = true;
                break;
            }
            check(result == GameMsgDecoder::kMessageDecoded);
            check(buffer.getLength() <= before - FrameHeader::kSize);
            auto* message = static_cast<GameMessage*>(decoder.popMsg());
            check(message != nullptr);
            checkMessage(*message);
            delete message;
        }
    }
    check(decoder.popMsg() == nullptr);
    return 0;
}

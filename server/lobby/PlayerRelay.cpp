#include "lobby/PlayerRelay.h"

#include <google/protobuf/message_lite.h>

bool PlayerRelay::deliver(int32_t userId, uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    // A message lacking a required field would be dropped by every peer: it is not sent at all.
    std::string payload;
    if (!msg.IsInitialized() || !msg.SerializeToString(&payload)) return false;
    return deliver(userId, cmdId, payload);
}

// Which message type a command id's payload is parsed as. Filled by the SnakeProtoRegister objects before
// main() and only read afterwards, so the network thread reads it without a lock.
#pragma once

#include <cstdint>
#include <map>

namespace google {
namespace protobuf {
class Arena;
class Message;
}
}  // namespace google

class SnakeProtoFactory {
public:
    static SnakeProtoFactory* getInstance();

    // Inserts or replaces the entry of id; prototype is a type's default instance and is not owned.
    void regProtoMsg(uint16_t id, const google::protobuf::Message* prototype);
    // A new, empty message of the type registered for id, owned by the caller; null when id is unknown.
    google::protobuf::Message* create(uint16_t id) const;
    // The same, allocated on arena and owned by it (arena null: on the heap, owned by the caller).
    google::protobuf::Message* create(uint16_t id, google::protobuf::Arena* arena) const;
    // The registered prototype of id, or null.
    const google::protobuf::Message* getPrototype(uint16_t id) const;

private:
    SnakeProtoFactory() = default;

    std::map<uint16_t, const google::protobuf::Message*> _prototypes;
};

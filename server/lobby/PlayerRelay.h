// The one way the lobby reaches a player other than the one whose request it is serving, and learns
// whether a player is online: friend list pushes, invitations, new mail and gold changes all go through
// deliver(). The lobby tells the relay when one of its own connections logs in and out (attach,
// detach); a relay that spans several lobby processes publishes those changes and carries deliveries to
// the process that holds the player. Called on the io thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class Connection;

class PlayerRelay {
public:
    virtual ~PlayerRelay() = default;

    // A player's session is now on conn (a lobby connection of this process).
    virtual void attach(int32_t userId, const std::shared_ptr<Connection>& conn) = 0;
    // That session ended; a detach for a connection the player no longer has is ignored.
    virtual void detach(int32_t userId, const std::shared_ptr<Connection>& conn) = 0;
    virtual bool isOnline(int32_t userId) const = 0;
    // Sends one message (its serialised bytes) to the player; false when the player is not online or
    // the message could not be queued.
    virtual bool deliver(int32_t userId, uint16_t cmdId, const std::string& payload) = 0;

    // The same for a message not serialised yet.
    bool deliver(int32_t userId, uint16_t cmdId, const google::protobuf::MessageLite& msg);
};

// The local relay: a player is online while a connection of its session is attached; a session taken
// over by a second connection stays online when the first one's end is reported late; deliveries reach
// only the attached connection and only while it still holds that player's session.
#include <gtest/gtest.h>

#include "lobby/LocalPlayerRelay.h"
#include "msg_snakesgame.pb.h"
#include "net/Connection.h"

namespace {

class NoHandler : public ConnectionHandler {
public:
    void onMessage(const std::shared_ptr<Connection>&, const FrameHeader&, const google::protobuf::Message&) override {}
    void onClosed(const std::shared_ptr<Connection>&) override {}
};

class PlayerRelayTest : public ::testing::Test {
protected:
    // A connection that is never started: what is sent to it stays queued, where the test can see it.
    std::shared_ptr<Connection> session(int32_t userId) {
        auto conn = std::make_shared<Connection>(asio::ip::tcp::socket(io), handler, ConnectionLimits{}, ++ids);
        conn->userId = userId;
        return conn;
    }
    static Snake::RspInviteFrid invitation() {
        Snake::RspInviteFrid msg;
        msg.set_friendid(7);
        msg.set_status(Snake::RspInvIn);
        return msg;
    }

    asio::io_context io;
    NoHandler handler;
    uint64_t ids = 0;
    LocalPlayerRelay relay;
};

TEST_F(PlayerRelayTest, DeliversToTheAttachedSessionOnly) {
    EXPECT_FALSE(relay.isOnline(5));
    EXPECT_FALSE(relay.deliver(5, 34, invitation())) << "nobody to deliver to";

    auto first = session(5);
    relay.attach(5, first);
    EXPECT_TRUE(relay.isOnline(5));
    EXPECT_TRUE(relay.deliver(5, 34, invitation()));
    const size_t queued = first->queuedSendBytes();
    EXPECT_GT(queued, 10u) << "a header and the message";

    // A second login takes the session over; the first connection's end arrives afterwards.
    auto second = session(5);
    relay.attach(5, second);
    first->userId = -1;
    relay.detach(5, first);
    EXPECT_TRUE(relay.isOnline(5)) << "a late detach of the old connection keeps the new one";
    EXPECT_TRUE(relay.deliver(5, 34, invitation()));
    EXPECT_EQ(first->queuedSendBytes(), queued) << "nothing more for the old connection";
    EXPECT_EQ(second->queuedSendBytes(), queued);

    relay.detach(5, second);
    EXPECT_FALSE(relay.isOnline(5));
    EXPECT_FALSE(relay.deliver(5, 34, invitation()));
}

TEST_F(PlayerRelayTest, AConnectionThatLostItsSessionOrClosedIsNotOnline) {
    auto conn = session(9);
    relay.attach(9, conn);
    conn->userId = -1;  // the lobby ended the session before telling the relay
    EXPECT_FALSE(relay.isOnline(9));
    EXPECT_FALSE(relay.deliver(9, 34, invitation()));

    conn->userId = 9;
    conn->close("test");
    EXPECT_FALSE(relay.isOnline(9));
    conn.reset();
    EXPECT_FALSE(relay.isOnline(9)) << "a connection gone entirely";

    Snake::RspInviteFrid incomplete;  // lacks its required fields: no peer would take it
    auto other = session(10);
    relay.attach(10, other);
    EXPECT_FALSE(relay.deliver(10, 34, incomplete));
    EXPECT_EQ(other->queuedSendBytes(), 0u);
}

}  // namespace

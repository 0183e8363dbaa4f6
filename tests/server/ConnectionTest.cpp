// Connection limits. The send queue bound: a peer that reads keeps its connection however much it is sent;
// one that stops reading is dropped once the bytes waiting for it pass the bound, and the server is told.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>
#include <thread>

#include "CommandId.h"
#include "msg_snakesgame.pb.h"
#include "net/Connection.h"
#include "net/Listener.h"
#include "net/codec/FrameWriter.h"
#include "support/ServerFixture.h"
#include "support/TestClient.h"

using namespace servertest;

namespace {

constexpr size_t kQueueBound = 256 * 1024;
constexpr int kFrames = 2000;  // 2000 frames of 16 KiB: far more than the socket buffers hold
constexpr size_t kFrameBytes = 16 * 1024;

// Remembers the first connection that sends a frame and feeds it kFrames frames, one a millisecond: 16 MB/s,
// far less than a reading peer on loopback takes, far more than the bound once the peer stops.
class Feeder : public ConnectionHandler {
public:
    explicit Feeder(asio::io_context& io) : _timer(io) {
        Snake::BroadFood food;
        for (int i = 0; food.ByteSizeLong() < kFrameBytes; ++i) {
            Snake::Food* f = food.add_food();
            f->set_foodid(i);
            f->mutable_point()->set_x(float(i));
            f->mutable_point()->set_y(float(i));
            f->set_mess(1);
            f->set_type(i % 12);
        }
        food.SerializeToString(&_payload);
        _food.ParseFromString(_payload);
    }

    void onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader&, const google::protobuf::Message&) override {
        if (!_conn) feed(conn, 0);
    }
    void onClosed(const std::shared_ptr<Connection>&) override { closed.set_value(sent); }

    std::promise<int> closed;
    std::promise<int> finished;
    int sent = 0;

private:
    void feed(const std::shared_ptr<Connection>& conn, int n) {
        _conn = conn;
        if (n == kFrames) {
            finished.set_value(sent);
            return;
        }
        if (!conn->send(Cmd::BroadFood, _food)) return;
        ++sent;
        _timer.expires_after(std::chrono::milliseconds(1));
        _timer.async_wait([this, conn, n](const asio::error_code& e) {
            if (!e) feed(conn, n + 1);
        });
    }

    asio::steady_timer _timer;
    std::string _payload;
    Snake::BroadFood _food;
    std::shared_ptr<Connection> _conn;
};

struct Case {
    const char* name;
    bool peerReads;
};

class ConnectionQueueTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConnectionQueueTest, OnlyAReaderThatStopsReadingIsDropped) {
    asio::io_context io;
    Feeder feeder(io);
    ConnectionLimits limits;
    limits.maxQueuedSendBytes = kQueueBound;
    Listener listener(io, feeder, limits);
    std::string error;
    ASSERT_TRUE(listener.open("127.0.0.1", 0, error)) << error;
    std::thread runner([&] { io.run(); });

    TestClient peer;
    ASSERT_TRUE(peer.connect(listener.port()));
    Snake::TimeStamp hello;
    hello.set_timestamp(0);
    ASSERT_TRUE(peer.send(Cmd::TimeStamp, hello));

    auto closed = feeder.closed.get_future();
    auto finished = feeder.finished.get_future();
    if (GetParam().peerReads) {
        int received = 0;
        Received r;
        while (received < kFrames && peer.next(r)) received += r.cmdId == Cmd::BroadFood;
        EXPECT_EQ(received, kFrames);
        ASSERT_EQ(finished.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        EXPECT_TRUE(peer.isConnected());
    } else {
        ASSERT_EQ(closed.wait_for(kPatience), std::future_status::ready) << "the silent reader is dropped";
        const int sent = closed.get();
        EXPECT_LT(sent, kFrames);
        EXPECT_GE(size_t(sent) * kFrameBytes, kQueueBound) << "not before the bound was reached";
        EXPECT_TRUE(peer.waitForClose());
    }
    listener.close();
    io.stop();
    runner.join();
}

INSTANTIATE_TEST_SUITE_P(Peers, ConnectionQueueTest,
                         ::testing::Values(Case{"reads", true}, Case{"never_reads", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The time limit on a started frame: frames that keep completing, even when every read ends inside the
// next one, never run into it; a frame that stops half way does.
TEST(ConnectionFrameLimitTest, OnlyAFrameThatStopsHalfWayRunsOutOfTime) {
    TempDir dir;
    ServerOptions options = testOptions(dir.path());
    options.frameTimeLimitMs = 300;
    InProcessServer server(options);
    ASSERT_TRUE(server.started());

    Snake::TimeStamp stamp;
    stamp.set_timestamp(0);
    std::string frame;
    ASSERT_GT(FrameWriter::write(Cmd::TimeStamp, -1, stamp, frame), 0);

    TestClient steady;
    ASSERT_TRUE(steady.connect(server.roomPort()));
    // 20 writes 50 ms apart (a second, over three limits), each the rest of one frame and the start of
    // the next, so that the server's buffer is never empty after a read.
    const size_t cut = 5;
    ASSERT_TRUE(steady.sendRaw(frame.substr(0, cut)));
    int answers = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(steady.sendRaw(frame.substr(cut) + frame.substr(0, cut)));
        Received r;
        if (steady.waitFor(Cmd::TimeStamp, r)) ++answers;
    }
    EXPECT_EQ(answers, 20);
    EXPECT_TRUE(steady.isConnected());

    TestClient stalled;
    ASSERT_TRUE(stalled.connect(server.roomPort()));
    ASSERT_TRUE(stalled.sendRaw(frame.substr(0, cut)));
    EXPECT_TRUE(stalled.waitForClose());
}

}  // namespace

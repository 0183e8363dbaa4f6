// The transport against real loopback peers: connects, time limits, ordering, closes and the drain.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FrameTestHelpers.h"
#include "LoopbackServer.h"
#include "RecordingHandler.h"
#include "engine/base/Log.h"
#include "msg_snakesgame.pb.h"
#include "net/SocketAddress.h"
#include "net/SocketClient.h"
#include "net/SocketEventJob.h"
#include "net/SocketNetwork.h"
#include "net/codec/FrameWriter.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SocketBuffer.h"
#include "net/codec/SocketMsgDecoder.h"

namespace {

using namespace nettest;

// Both the servers' address as the clients dial it and the numeric probe name, so a lookup of
// either needs no resolver.
const char* const kLoopback = "127.0.0.1";
const double kEventWait = 5.0;
// A connect limit of 1 s is reported at the first expiry check after the clock passes the deadline
// second, and checks run at least every select timeout.
const double kTimeoutWait = 1 + 1 + SocketNetwork::kSelectTimeoutSeconds + 2.0;

// Builds one complete frame under command id 14. The stamp doubles as a sequence number that
// assertions read back, and since the frame is a plain string, tests can join several into one
// send or cut one into pieces.
std::string timeStampFrame(int64_t stamp) {
    Snake::TimeStamp msg;
    msg.set_timestamp(stamp);
    std::string frame;
    FrameWriter::write(14, -1, msg, frame);
    return frame;
}

// Collects the engine's log lines while it lives.
class LogCapture {
public:
    // The sink keeps a pointer to this object and may be called from the network thread while the
    // test is reading, hence the lock around the list. Tests declare the capture before anything
    // that connects.
    LogCapture() {
        engine::setLogSink([this](const engine::LogLine& line) {
            std::lock_guard<std::mutex> hold(_mutex);
            _lines.push_back(line.text);
        });
    }
    // Unhooks the sink while the mutex and the list still exist; members are destroyed only after
    // this body has run.
    ~LogCapture() { engine::setLogSink(nullptr); }
    // Counts lines, not occurrences: a line holding the text twice adds one. The tests use it to
    // prove that a failure is logged exactly once.
    size_t count(const std::string& text) {
        std::lock_guard<std::mutex> hold(_mutex);
        return static_cast<size_t>(std::count_if(_lines.begin(), _lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// Claims to have decoded a message without taking a byte off the buffer.
class StuckDecoder : public SocketMsgDecoder {
public:
    // With the buffer unchanged, a loop that trusted this result would call decode with the same
    // bytes for ever.
    int decode(SocketBuffer*) override { return kMessageDecoded; }
};

// Every client a test makes is recorded here and torn down afterwards. The network is one shared
// instance that outlives each test, so queued jobs, live clients or changed settings would carry
// over into the next one.
class SocketNetworkTest : public ::testing::Test {
protected:
    // Every connect to a dotted host first looks up the IPv6 probe name, on the calling thread. With the
    // default public name that is a query to the machine's resolver, which now and then waits out its
    // 5 s retry and so stalls a connect made inside a wait. A numeric probe answers at once (IPv4) and
    // keeps these tests on loopback.
    void SetUp() override { setIpv6ProbeHost(kLoopback); }

    // Closing again is harmless for clients that a test has already closed or destroyed. The
    // release comes last because the two calls before it still use the pointer.
    void TearDown() override {
        for (SocketClient* client : _clients) {
            client->close();
            network->destroySocket(client);
            client->release();
        }
        // Gives leftover jobs time to drain from the shared queue; later tests compare pendingJobs
        // with exact numbers.
        pumpFor(0.05);
        setIpv6ProbeHost(_savedProbe);
    }

    // The default argument is evaluated on each call, so two clients never share a decoder.
    // Callbacks may call this too, since the list is only walked in TearDown.
    SocketClient* makeClient(RecordingHandler& handler, SocketMsgDecoder* decoder = new GameMsgDecoder()) {
        SocketClient* client = network->createSocket(decoder, &handler);
        _clients.push_back(client);
        return client;
    }

    // A client connected to server, its onConnect drained, and the server's end of the connection.
    SocketClient* connectedClient(LoopbackServer& server, RecordingHandler& handler, int* peer,
                                  SocketMsgDecoder* decoder = new GameMsgDecoder()) {
        SocketClient* client = makeClient(handler, decoder);
        // EXPECT is used throughout because the ASSERT macros return without a value and cannot be
        // used in a function that returns a client. After a failure here the test still runs on.
        EXPECT_GE(client->connect(kLoopback, server.port(), 60), 0);
        // The kernel finishes the handshake from the listen backlog, so the connect event can
        // arrive before the server accepts. The count must start from zero, so the handler may
        // hold no earlier connect event.
        EXPECT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Connect) == 1; }, kEventWait));
        *peer = server.acceptOne();
        EXPECT_GE(*peer, 0);
        // Drops the connect event so that tests can compare the list with exactly what happens
        // afterwards. Recorded messages are not cleared.
        handler.events.clear();
        return client;
    }

    SocketNetwork* network = SocketNetwork::sharedNetwork();
    RecordingHandler handler;
    RecordingHandler otherHandler;

private:
    std::vector<SocketClient*> _clients;
    // Initialised when the fixture is constructed, which happens before SetUp, so it holds the
    // value from before the override.
    const std::string _savedProbe = getIpv6ProbeHost();
};

// A connect is accepted only from Idle. The refused second calls must also leave the descriptor
// alone, otherwise the running connection would be lost.
TEST_F(SocketNetworkTest, ConnectCompletesOnceAndIsRefusedUnlessIdle) {
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    SocketClient* client = makeClient(handler);
    EXPECT_EQ(client->getState(), SocketClient::Idle);

    const int fd = client->connect(kLoopback, server.port(), 60);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(client->getSocket(), fd);
    // Still Connecting or already Connected: either way a second connect changes nothing.
    EXPECT_EQ(client->connect(kLoopback, server.port(), 60), -1);
    EXPECT_EQ(client->getSocket(), fd);

    ASSERT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Connect) == 1; }, kEventWait));
    EXPECT_EQ(client->getState(), SocketClient::Connected);
    EXPECT_GE(server.acceptOne(), 0);
    EXPECT_EQ(client->connect(kLoopback, server.port(), 60), -1);
    EXPECT_EQ(client->getSocket(), fd);

    // Leaves time for a duplicate event to show up before the count is checked.
    pumpFor(0.1);
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].type, SocketEvent::Connect);
    // Small requests go out at once, not held back until earlier bytes are acknowledged.
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
}

// A failure known before connect returns is reported by the return value alone: the client stays
// Idle and no event follows. A failure found later takes the other route, an Error event and the
// Failed state.
TEST_F(SocketNetworkTest, ConnectThatFailsAtOnceLeavesTheClientIdleWithoutEvents) {
    struct Case {
        const char* name;
        std::string host;
    };
    // The .invalid top-level domain is reserved and never resolves. The last host has 128
    // characters, the shortest length beyond the 127 named in its case.
    const Case cases[] = {
        {"unresolvable name", "no-such-host.invalid"},
        {"empty host", ""},
        {"host longer than 127 characters", std::string(128, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketClient* client = makeClient(handler);
        EXPECT_EQ(client->connect(c.host.c_str(), 21000, 60), -1);
        EXPECT_EQ(client->getState(), SocketClient::Idle);
        EXPECT_EQ(client->getSocket(), -1);
    }
    pumpFor(0.1);
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(SocketNetworkTest, ConnectThatNeverCompletesReportsOneTimeoutError) {
    LoopbackServer server(0);
    ASSERT_TRUE(server.isListening());
    // With the backlog full, the next handshake gets no answer, which keeps the client in
    // Connecting until its limit expires.
    server.fillBacklog();
    SocketClient* client = makeClient(handler);
    ASSERT_GE(client->connect(kLoopback, server.port(), 1), 0);
    EXPECT_NE(client->getConnectDeadline(), 0);
    EXPECT_EQ(client->send("x", 1), -1) << "bytes before the connect completes are dropped";

    pumpFor(0.3);
    // Checks the premise: had the handshake completed, there would be nothing left to time out and
    // the rest would prove nothing.
    ASSERT_EQ(client->getState(), SocketClient::Connecting) << "the listener must hold the handshake";
    EXPECT_EQ(client->connect(kLoopback, server.port(), 1), -1);

    ASSERT_TRUE(pumpUntil([&] { return !handler.events.empty(); }, kTimeoutWait));
    // Waits longer than one more select timeout, so at least one further expiry check has run and
    // could have reported the same timeout twice.
    pumpFor(SocketNetwork::kSelectTimeoutSeconds + 0.5);
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].type, SocketEvent::Error);
    EXPECT_EQ(handler.events[0].code, 1);
    // The client ends in Failed rather than Idle, which is why both the new connect and the send
    // below are refused.
    EXPECT_EQ(client->getState(), SocketClient::Failed);
    EXPECT_EQ(client->connect(kLoopback, server.port(), 1), -1);
    EXPECT_EQ(client->send("x", 1), -1);
}

// Unlike a timeout, a refusal is an answer from the peer, so it has to arrive well within the 60 s
// limit and carries its own error code.
TEST_F(SocketNetworkTest, ConnectRefusedByThePeerReportsOneErrorAndNeverConnects) {
    LoopbackServer refusing(LoopbackServer::kRefuseConnections);
    ASSERT_TRUE(refusing.isListening());
    SocketClient* client = makeClient(handler);
    // The refusal comes back after connect has returned: the attempt is under way, not failed at once.
    ASSERT_GE(client->connect(kLoopback, refusing.port(), 60), 0);

    ASSERT_TRUE(pumpUntil([&] { return !handler.events.empty(); }, kEventWait));
    pumpFor(0.3);
    ASSERT_EQ(handler.events.size(), 1u) << "a refused connect must not also report onConnect or onClose";
    EXPECT_EQ(handler.events[0].type, SocketEvent::Error);
    EXPECT_EQ(handler.events[0].code, SocketEventJob::CodeConnectFailed);
    EXPECT_EQ(client->getState(), SocketClient::Failed);
    EXPECT_EQ(client->send("x", 1), -1);
    EXPECT_EQ(client->connect(kLoopback, refusing.port(), 60), -1) << "a failed client is never reused";
}

TEST_F(SocketNetworkTest, BytesArriveInOrderWhenTheKernelTakesThemInPieces) {
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    // A small kernel send buffer makes every write take only a piece of what is queued.
    const int small = 4096;
    setsockopt(client->getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    const size_t total = 3 * 1024 * 1024;
    std::string pattern(total, '\0');
    // Multiplying by 7 alone repeats every 256 bytes; the i / 251 term shifts each stretch so that
    // displaced blocks do not match. For example, byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF
    // = 1.
    for (size_t i = 0; i < total; ++i) pattern[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);

    std::string received;
    // The peer is read on its own thread because this one has to keep sending and pumping. The
    // string belongs to the reader until the join, and the 30 s bound ends the read if bytes go
    // missing.
    std::thread reader([&] { received = LoopbackServer::readUpTo(peer, total, 30.0); });
    // Several sends, each queued while earlier ones are still being written.
    const size_t chunk = 256 * 1024 + 17;
    for (size_t offset = 0; offset < total; offset += chunk) {
        const size_t n = std::min(chunk, total - offset);
        // The send accepts the whole piece even when the kernel takes only part of it; the
        // remainder waits in the client's own buffer, behind what was queued earlier.
        ASSERT_EQ(client->send(pattern.data() + offset, static_cast<int>(n)), static_cast<int>(n));
        pumpFor(0.002);
    }
    reader.join();
    pumpFor(0.05);
    ASSERT_EQ(received.size(), total);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 3 MiB strings on a mismatch.
    EXPECT_TRUE(received == pattern) << "bytes arrived out of order or altered";
    EXPECT_TRUE(handler.events.empty());
}

// However the connection ends, the handler hears a single Close and no Error, and the client is
// left in Failed. The third case matters because a pending write can notice the loss as well as
// the read.
TEST_F(SocketNetworkTest, PeerCloseGivesExactlyOneOnClose) {
    struct Case {
        const char* name;
        bool reset;        // the peer aborts (RST) instead of closing (FIN)
        bool unsentBytes;  // our send buffer still holds bytes the peer never took
    };
    const Case cases[] = {
        {"orderly close", false, false},
        {"reset", true, false},
        {"close while our bytes are still queued", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        // A fresh handler per case makes each count start at zero.
        RecordingHandler local;
        int peer = -1;
        SocketClient* client = connectedClient(server, local, &peer);
        if (c.unsentBytes) {
            // The peer reads nothing, so kernel buffers fill and the rest waits in ours.
            const int small = 4096;
            setsockopt(client->getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            const std::string block(1024 * 1024, 'z');
            for (int i = 0; i < 4; ++i) ASSERT_EQ(client->send(block.data(), int(block.size())), int(block.size()));
            pumpFor(0.2);
        }
        server.closePeer(peer, c.reset);
        ASSERT_TRUE(pumpUntil([&] { return local.count(SocketEvent::Close) > 0; }, kEventWait));
        pumpFor(0.3);
        ASSERT_EQ(local.events.size(), 1u);
        EXPECT_EQ(local.events[0].type, SocketEvent::Close);
        EXPECT_EQ(client->getState(), SocketClient::Failed);
        EXPECT_EQ(client->send("x", 1), -1);
        // Closes inside the loop because the local handler dies at the end of this pass, while
        // TearDown runs much later; close detaches the handler from the client.
        client->close();
    }
}

TEST_F(SocketNetworkTest, SeveralFramesInOneReadGiveOneMessagesJob) {
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, timeStampFrame(1) + timeStampFrame(2) + timeStampFrame(3)));

    // Wait, without draining, until the network thread has decoded all three and posted its job (the
    // messages are queued before the job), then a little longer for any second job to show up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline turns a network thread that never delivers into failed expectations below
    // instead of a hang.
    while ((client->getDecoder()->size() < 3 || network->pendingJobs() == 0) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(network->pendingJobs(), 1u);
    // One direct update is enough: the single job has to hand over all three messages.
    network->update(0.f);
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].type, SocketEvent::Handler);
    EXPECT_EQ(handler.events[0].queued, 3);
    ASSERT_EQ(handler.messages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(handler.messages[i]->getMsgCount(), 1);
        const auto* stamp = dynamic_cast<const Snake::TimeStamp*>(handler.messages[i]->getMsg(0));
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(stamp->timestamp(), i + 1);
    }
}

// Close has to cut off a job that is already queued, not just stop new ones. The wait below
// therefore avoids pumping, which would run the job too early.
TEST_F(SocketNetworkTest, NoCallbackReachesTheHandlerAfterClose) {
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, timeStampFrame(7)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (network->pendingJobs() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(network->pendingJobs(), 1u) << "a messages job must be waiting before the close";

    // Detaches the handler at once, so the waiting job finds nobody to call when it is drained
    // later.
    client->close();
    EXPECT_EQ(client->getState(), SocketClient::Idle);
    EXPECT_EQ(client->getSocket(), -1);
    EXPECT_EQ(client->getHandler(), nullptr);
    // The peer's own close comes after ours and must not surface as a Close event either.
    server.closePeer(peer);
    pumpFor(0.3);
    EXPECT_TRUE(handler.events.empty()) << "the queued job ran into the closed client's old handler";
}

TEST_F(SocketNetworkTest, HandlerMayCloseAndReplaceItsClientFromACallback) {
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    // Closing and destroying the client happens while one of its own events is being delivered, so
    // the transport may not rely on the client still being registered once the callback returns.
    handler.then = [&](SocketClient* c, const SocketEvent& e) {
        if (e.type != SocketEvent::Close) return;
        c->close();
        network->destroySocket(c);
        // The replacement reports to the other handler, which keeps its connect event apart from
        // the old client's close.
        makeClient(otherHandler)->connect(kLoopback, server.port(), 60);
    };
    server.closePeer(peer);
    ASSERT_TRUE(pumpUntil([&] { return otherHandler.count(SocketEvent::Connect) == 1; }, kEventWait));
    EXPECT_EQ(handler.count(SocketEvent::Close), 1);
    // The pointer is still valid after destroySocket because the fixture releases it only in
    // TearDown.
    EXPECT_EQ(client->getState(), SocketClient::Idle);
}

// A bad length leaves no way to find the next frame, so the connection has to fail, but the
// complete frame received before it must still be delivered first.
TEST_F(SocketNetworkTest, UndecodableStreamDeliversWhatCameBeforeThenFailsTheConnection) {
    struct Case {
        const char* name;
        int32_t length;
    };
    const Case cases[] = {
        {"length shorter than the header", 9},
        {"negative length", -1},
        {"length above the frame bound", 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        RecordingHandler local;
        int peer = -1;
        SocketClient* client = connectedClient(server, local, &peer);
        std::string bad(10, '\0');
        // Writes the length into the first four bytes, lowest byte first: 9 becomes 09 00 00 00
        // and -1 becomes FF FF FF FF. The cast to unsigned keeps the shift of a negative length
        // well defined.
        for (int i = 0; i < 4; ++i) bad[i] = static_cast<char>((static_cast<uint32_t>(c.length) >> (8 * i)) & 0xFF);
        ASSERT_TRUE(LoopbackServer::sendAll(peer, timeStampFrame(5) + bad));
        ASSERT_TRUE(pumpUntil([&] { return local.count(SocketEvent::Close) == 1; }, kEventWait));
        pumpFor(0.1);
        // Exactly two events in a fixed order: the messages, then the close.
        ASSERT_EQ(local.events.size(), 2u);
        EXPECT_EQ(local.events[0].type, SocketEvent::Handler);
        ASSERT_EQ(local.messages.size(), 1u);
        EXPECT_EQ(local.messages[0]->getMsgCount(), 1);
        EXPECT_EQ(local.events[1].type, SocketEvent::Close);
        client->close();
    }
}

TEST_F(SocketNetworkTest, DecoderThatConsumesNothingCannotStallTheNetworkThread) {
    LoopbackServer server;
    int peer = -1;
    // Only this client gets the stuck decoder; the second connection below uses the normal one on
    // the same network thread.
    connectedClient(server, handler, &peer, new StuckDecoder());
    ASSERT_TRUE(LoopbackServer::sendAll(peer, "some bytes"));
    ASSERT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Close) == 1; }, kEventWait));

    // The thread still serves other connections.
    int otherPeer = -1;
    connectedClient(server, otherHandler, &otherPeer);
    ASSERT_TRUE(LoopbackServer::sendAll(otherPeer, timeStampFrame(9)));
    EXPECT_TRUE(pumpUntil([&] { return otherHandler.messages.size() == 1; }, kEventWait));
}

TEST_F(SocketNetworkTest, DottedHostGoesThroughTheSynthesizedIpv6AddressOnAnIpv6Network) {
    // Opening a throwaway IPv6 socket shows whether the machine supports the family at all;
    // without it the test is skipped rather than failed.
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0) GTEST_SKIP() << "no IPv6 on this machine";
    close(probe);
    // A probe answer in the IPv4-mapped prefix makes the synthesized literal reach the IPv4 listener,
    // so the whole path (probe, synthesis, IPv6 socket) is exercised against a real peer.
    const std::string savedProbe = getIpv6ProbeHost();
    setIpv6ProbeHost("::ffff:127.0.0.1");
    LoopbackServer server;
    SocketClient* client = makeClient(handler);
    const int fd = client->connect(kLoopback, server.port(), 60);
    // The probe is looked up inside connect on this thread, so it can be restored as soon as the
    // call returns, and before an assertion can leave the test early.
    setIpv6ProbeHost(savedProbe);
    ASSERT_GE(fd, 0);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
    // The server listens on IPv4, so an IPv6 local address proves that the dotted host was
    // rewritten and not dialled directly.
    EXPECT_EQ(local.ss_family, AF_INET6);
    EXPECT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Connect) == 1; }, kEventWait));
    EXPECT_GE(server.acceptOne(), 0);
}

}  // namespace

namespace {

TEST_F(SocketNetworkTest, StartedFrameThatNeverCompletesFailsTheConnectionAfterTheTimeLimit) {
    LogCapture log;
    // The limit belongs to the shared network, not to this client, so it has to be put back before
    // the test ends.
    network->setFrameTimeLimit(1);
    LoopbackServer server;
    int peer = -1;
    connectedClient(server, handler, &peer);
    // A frame of 1 MiB announced, 90 bytes of it sent, then silence.
    const std::string announced = rawFrame(10, std::string(80, '\x01'), FrameHeader::kMaxFrameLength);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, announced));
    // The result is stored instead of asserted here because a failed ASSERT would return before
    // the limit is restored.
    const bool closed = pumpUntil([&] { return handler.count(SocketEvent::Close) == 1; },
                                  1 + 1 + SocketNetwork::kSelectTimeoutSeconds + kEventWait);
    network->setFrameTimeLimit(SocketNetwork::kFrameTimeLimitSeconds);
    ASSERT_TRUE(closed) << "a connection holding half a frame must not sit for ever";
    EXPECT_EQ(log.count("frame still incomplete"), 1u);
    EXPECT_EQ(handler.count(SocketEvent::Handler), 0);
}

TEST_F(SocketNetworkTest, FrameThatArrivesInPiecesWithinTheLimitIsDelivered) {
    LoopbackServer server;
    int peer = -1;
    connectedClient(server, handler, &peer);
    const std::string frame = timeStampFrame(42);
    // Seven bytes reach past the four-byte length but end inside the 10-byte header, so the
    // decoder has to keep them and wait for the rest.
    ASSERT_TRUE(LoopbackServer::sendAll(peer, frame.substr(0, 7)));
    // The pause lets the first piece be read on its own instead of together with the second.
    pumpFor(0.2);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, frame.substr(7)));
    ASSERT_TRUE(pumpUntil([&] { return handler.messages.size() == 1; }, kEventWait));
    EXPECT_EQ(handler.count(SocketEvent::Close), 0);
}

TEST_F(SocketNetworkTest, FloodOfSmallFramesIsHandedOutInBoundedSharesFrameByFrame) {
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    const int total = 1000;
    std::string flood;
    for (int i = 0; i < total; ++i) flood += timeStampFrame(i);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, flood));
    // Everything decoded before the first drain, so that the shares are the drain's doing alone.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client->getDecoder()->queued() < total && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(client->getDecoder()->queued(), total);

    // A single update hands out exactly one share and leaves the remainder queued, which keeps a
    // flood from holding up a frame.
    network->update(0.f);
    EXPECT_EQ(handler.messages.size(), size_t(SocketNetwork::kMessagesPerFrame)) << "one frame's share";
    ASSERT_TRUE(pumpUntil([&] { return handler.messages.size() == size_t(total); }, kEventWait))
        << "the rest comes on later frames";
    for (const SocketEvent& event : handler.events) {
        if (event.type != SocketEvent::Handler) continue;
        EXPECT_LE(event.queued, SocketNetwork::kMessagesPerFrame);
    }
    // Rounds the division up to get the fewest events that can carry all messages. A share of 300,
    // for instance, would need (1000 + 299) / 300 = 4.
    EXPECT_GE(handler.count(SocketEvent::Handler), (total + SocketNetwork::kMessagesPerFrame - 1) / SocketNetwork::kMessagesPerFrame);
    for (int i = 0; i < total; ++i) {
        const auto* stamp = dynamic_cast<const Snake::TimeStamp*>(handler.messages[size_t(i)]->getMsg(0));
        ASSERT_NE(stamp, nullptr);
        ASSERT_EQ(stamp->timestamp(), i) << "in order";
    }
    EXPECT_EQ(handler.count(SocketEvent::Close), 0);
}

TEST_F(SocketNetworkTest, DecoderQueuePastItsBoundFailsTheConnectionWithALogLine) {
    LogCapture log;
    LoopbackServer server;
    int peer = -1;
    connectedClient(server, handler, &peer);
    // Nothing is drained while the flood arrives: the queue reaches its bound.
    std::string flood;
    // Sends 500 frames more than the bound, so the limit is passed even if the last few are never
    // read.
    for (int i = 0; i < SocketMsgDecoder::kMaxQueuedMessages + 500; ++i) flood += timeStampFrame(i);
    ASSERT_TRUE(LoopbackServer::sendAll(peer, flood));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log.count("messages waiting to be handled") == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(log.count("messages waiting to be handled"), 1u);
    ASSERT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Close) == 1; }, kEventWait));
    // Only an upper limit is checked: messages queued before the failure may still be delivered,
    // but none beyond the bound.
    EXPECT_LE(handler.messages.size(), size_t(SocketMsgDecoder::kMaxQueuedMessages));
}

TEST_F(SocketNetworkTest, SendBufferPastItsBoundFailsTheConnectionWithALogLine) {
    LogCapture log;
    LoopbackServer server;
    int peer = -1;
    SocketClient* client = connectedClient(server, handler, &peer);
    // The peer never reads: the kernel's buffers fill, then ours.
    const std::string chunk(64 * 1024, 'x');
    int refusedAfter = -1;
    // Tries at most 2000 sends of 64 KiB, 125 MiB in all, and stops at the first refusal; -1 means
    // that none has been refused yet.
    for (int i = 0; i < 2000 && refusedAfter < 0; ++i) {
        if (client->send(chunk.data(), static_cast<int>(chunk.size())) < 0) refusedAfter = i;
    }
    ASSERT_GE(refusedAfter, 0) << "the send buffer took 128 MB for a peer that never reads";
    // The state changes within the refused send itself, before any pumping; the handler learns of
    // it later through the queued Close event.
    EXPECT_EQ(client->getState(), SocketClient::Failed);
    EXPECT_EQ(client->send("x", 1), -1);
    EXPECT_EQ(log.count("bytes waiting to be sent"), 1u);
    ASSERT_TRUE(pumpUntil([&] { return handler.count(SocketEvent::Close) == 1; }, kEventWait));
    pumpFor(0.1);
    EXPECT_EQ(handler.count(SocketEvent::Close), 1);
}

// These frames have a correct length, so the decoder can skip each one and find the next. That is
// the difference from a bad length, which ends the connection.
TEST_F(SocketNetworkTest, BrokenFramesAreDroppedWithALogLineAndTheStreamGoesOn) {
    LogCapture log;
    LoopbackServer server;
    int peer = -1;
    connectedClient(server, handler, &peer);
    const std::string broken = rawFrame(9, "\x08\x01") +  // no such command id
                               rawFrame(5, "\xff\xff\xff") +  // not a message
                               rawFrame(14, "");               // lacks its required time stamp
    // The good frame comes last, so its arrival shows that all three broken ones have been passed
    // over.
    ASSERT_TRUE(LoopbackServer::sendAll(peer, broken + timeStampFrame(77)));
    ASSERT_TRUE(pumpUntil([&] { return handler.messages.size() == 1; }, kEventWait));
    pumpFor(0.1);
    ASSERT_EQ(handler.messages.size(), 1u) << "no empty message reaches the handler";
    EXPECT_EQ(handler.messages[0]->getCmdId(), 14);
    EXPECT_EQ(handler.messages[0]->getMsgCount(), 1);
    EXPECT_EQ(log.count("frame dropped: unknown command id"), 1u);
    EXPECT_EQ(log.count("frame dropped: payload does not parse"), 1u);
    EXPECT_EQ(log.count("frame dropped: a required field is missing"), 1u);
    EXPECT_EQ(handler.count(SocketEvent::Close), 0);
}

}  // namespace

/*
 * Runs the HTTP client against a small server on a loopback port, so the tests need no outside
 * network. Requests go out from the test thread, the server answers on its own thread, and a
 * response is seen only when the test steps engine frames. A target object notes what it was told
 * and when it was destroyed, which lets the tests check delivery, failure, cancellation and
 * ownership. State shared with the server thread is either atomic or guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "engine/io/HttpClient.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

// This is 5,242,880 bytes, far more than the server's 4096-byte read buffer or a single network
// packet, so the body has to be put together from many pieces.
constexpr size_t kBigBodySize = 5 * 1024 * 1024;

// The value depends on the position and repeats every 251 bytes. As 251 is prime, the pattern does
// not line up with power-of-two block sizes: a lost or doubled 4096-byte block shifts the values
// instead of going unnoticed. For example, byte 36 is 252 % 251 = 1.
char bigBodyByte(size_t i) { return static_cast<char>((i * 7) % 251); }

// A one-connection-at-a-time HTTP server on a loopback port of its own choosing:
//   /big      200 with a 5 MB body
//   /missing  404 with a short body
//   /hold     200 that sends a few bytes of its body and then nothing until the client hangs up
//   anything else: 200 "ok"
// It records the head (request line and header lines) of every request it reads.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so parallel test runs do not collide. The
        // number chosen is read back with getsockname before any URL is built.
        address.sin_port = 0;
        bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        listen(_listener, 8);
        // The thread starts last, when the socket is listening and the members it uses, including
        // those declared after it, are already constructed.
        _thread = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // The flag must be set before the join, since the server's loops end only when they see
        // it, at the latest after one 20 ms poll. The listening socket is closed after the join
        // because the thread still polls it until then.
        _stop = true;
        _thread.join();
        close(_listener);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    std::vector<std::string> heads() const {
        // Returns a copy made under the lock, because the server thread may be appending a head at
        // the same moment.
        std::lock_guard<std::mutex> lock(_mutex);
        return _heads;
    }
    size_t requestCount() const { return heads().size(); }
    // Held transfers whose client closed the connection.
    int hangUps() const { return _hangUps; }

private:
    // Waits in slices of 20 ms so that a stop request is noticed even when the peer stays silent.
    // True also covers a closed or failed connection, which the following recv then reports; false
    // means that the server is stopping.
    bool waitReadable(int fd) {
        while (!_stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    // Until the client closes its end (or the server stops); only then is the next connection accepted.
    void waitForHangUp(int connection) {
        char byte;
        while (waitReadable(connection)) {
            // Zero is an orderly close and a negative result a broken connection; both count as a
            // hang-up. Bytes that still arrive are read one at a time and dropped.
            if (recv(connection, &byte, 1, 0) <= 0) {
                ++_hangUps;
                return;
            }
        }
    }

    // Connections are handled in turn on this one thread. While a held transfer is open, a later
    // connection waits in the listen backlog and its request is not read or counted.
    void serve() {
        while (waitReadable(_listener)) {
            int connection = accept(_listener, nullptr, nullptr);
            if (connection < 0) continue;
            handle(connection);
            close(connection);
        }
    }

    void handle(int connection) {
        std::string head;
        char buffer[4096];
        // The blank line that ends the head may be split between two reads, so the search covers
        // everything collected so far and not just the newest piece.
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(connection)) return;
            ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<size_t>(n));
        }
        {
            // The head is recorded before the reply is sent, so a test can see that a held request
            // has arrived although its response never completes.
            std::lock_guard<std::mutex> lock(_mutex);
            _heads.push_back(head);
        }
        // Takes a three-letter method for granted, so the path starts at index 4. In "GET /big
        // HTTP/1.1" the next space is at index 8, and 8 - 4 = 4 characters give "/big".
        std::string path = head.substr(4, head.find(' ', 4) - 4);
        if (path == "/big") {
            std::string body(kBigBodySize, '\0');
            for (size_t i = 0; i < body.size(); ++i) body[i] = bigBodyByte(i);
            reply(connection, "200 OK", body);
        } else if (path == "/missing") {
            reply(connection, "404 Not Found", "no such file");
        } else if (path == "/hold") {
            // The header promises 1000 bytes but only the 10 of "first part" follow, so the client
            // goes on waiting for the other 990 and the transfer stays open.
            sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nfirst part");
            waitForHangUp(connection);
        } else {
            reply(connection, "200 OK", "ok");
        }
    }

    void reply(int connection, const std::string& status, const std::string& body) {
        sendAll(connection, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body);
    }

    // One send may take only part of the data, so the loop goes on from the offset reached.
    // MSG_NOSIGNAL turns a peer that has hung up into an error return; otherwise SIGPIPE would end
    // the whole test process.
    void sendAll(int connection, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size() && !_stop) {
            ssize_t n = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int _listener = -1;
    int _port = 0;
    // Atomic because the test thread and the server thread both use these two without taking the
    // mutex.
    std::atomic<bool> _stop{false};
    std::atomic<int> _hangUps{0};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<std::string> _heads;
};

// A loopback port nobody listens on: bound, read and closed again.
int refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// What a response callback saw, kept after the response object is gone.
struct Seen {
    int calls = 0;
    bool succeed = false;
    // Starts at -1 so that an untouched record differs from code 0, which the failure cases expect
    // when no HTTP status was received.
    long code = -1;
    std::vector<char> body;
    std::string error;
    std::string tag;
    bool onMainThread = false;
};

// A response target like a screen: it records what it is told and says when it is destroyed.
class Target : public Ref {
public:
    // Both pointers are borrowed: the record and the flag must outlive the target, whose
    // destructor still writes to the flag.
    Target(Seen* seen, bool* destroyed) : _seen(seen), _destroyed(destroyed) {}
    ~Target() override { *_destroyed = true; }

    void onResponse(HttpClient*, HttpResponse* response) {
        ++_seen->calls;
        _seen->succeed = response->isSucceed();
        _seen->code = response->getResponseCode();
        _seen->body = *response->getResponseData();
        _seen->error = response->getErrorBuffer();
        _seen->tag = response->getHttpRequest()->getTag();
        _seen->onMainThread = std::this_thread::get_id() == mainThread;
    }

    static std::thread::id mainThread;

private:
    Seen* _seen;
    bool* _destroyed;
};
std::thread::id Target::mainThread;

class HttpClientTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The test body runs on this same thread, so the id stored here is what each response
        // callback is compared with.
        Target::mainThread = std::this_thread::get_id();
    }

    // Sends a GET whose only reference to its target is the request's; the target records into `seen`.
    void get(HttpClient& client, const std::string& url, Seen& seen, bool& destroyed,
             const std::vector<std::string>& headers = {}, const std::string& tag = "") {
        auto* target = new Target(&seen, &destroyed);
        HttpRequest* request = HttpRequest::create();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        request->setTag(tag);
        request->setHeaders(headers);
        request->setResponseCallback(target, &Target::onResponse);
        // Gives up the creator's reference once the request holds its own. Released any earlier,
        // the target would be destroyed before the request could keep it.
        target->release();
        client.send(request);
    }

    // Steps frames until the condition holds; gives up after a generous while so a fault cannot hang.
    bool stepUntil(const std::function<bool()>& done) {
        // Uses the steady clock and a real sleep because stepping moves only the engine's manual
        // clock, while the transfer needs real time on other threads. Each step gives the
        // scheduler a chance to run posted responses.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own server, with request
    // and hang-up counts at zero.
    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, ALargeBodyArrivesWholeOnTheMainThread) {
    HttpClient client;
    Seen seen;
    bool destroyed = false;
    get(client, server.url("/big"), seen, destroyed, {}, "100");
    EXPECT_FALSE(destroyed) << "the request keeps its target alive";
    ASSERT_TRUE(stepUntil([&] { return seen.calls > 0; }));
    EXPECT_TRUE(seen.succeed);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.tag, "100");
    EXPECT_TRUE(seen.onMainThread);
    ASSERT_EQ(seen.body.size(), kBigBodySize);
    size_t wrong = 0;
    // Counts the mismatches instead of asserting on each byte, so a damaged body gives one failure
    // and not millions.
    for (size_t i = 0; i < seen.body.size(); ++i) wrong += seen.body[i] != bigBodyByte(i);
    EXPECT_EQ(wrong, 0u);
    // The target is checked one frame after delivery, since it may still be referenced during the
    // frame that calls it.
    harness->step();
    EXPECT_TRUE(destroyed) << "once handled, the target is let go";
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures) {
    struct Case {
        const char* name;
        std::string url;
        long code;
        const char* errorContains;
        const char* body;
    };
    // A 404 counts as a failure even though the exchange itself worked, and its status and body
    // must still reach the callback. The other three cases never get an HTTP status, so their code
    // is 0.
    const std::vector<Case> cases = {
        {"missing file", server.url("/missing"), 404, "404", "no such file"},
        {"refused connection", "http://127.0.0.1:" + std::to_string(refusedPort()) + "/x", 0, "", ""},
        {"local file address", "file:///etc/hostname", 0, "", ""},
        {"not an address", "::not a url::", 0, "", ""},
    };
    // One client serves all the cases in turn, which also shows that a failed request does not
    // block the next one.
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        bool destroyed = false;
        get(client, c.url, seen, destroyed);
        ASSERT_TRUE(stepUntil([&] { return seen.calls > 0; }));
        EXPECT_FALSE(seen.succeed);
        EXPECT_EQ(seen.code, c.code);
        EXPECT_FALSE(seen.error.empty());
        EXPECT_NE(seen.error.find(c.errorContains), std::string::npos) << seen.error;
        EXPECT_EQ(std::string(seen.body.begin(), seen.body.end()), c.body);
        harness->step();
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(HttpClientTest, CustomHeadersReachTheServerAndRequestsRunInOrder) {
    HttpClient client;
    std::vector<std::string> order;
    for (const char* path : {"/a", "/b", "/c"}) {
        HttpRequest* request = HttpRequest::create();
        request->setUrl(server.url(path));
        request->setTag(path);
        request->setHeaders({"X-Snake-Client: 7", "Range: bytes=10-"});
        request->setResponseCallback(
            [&order](HttpClient*, HttpResponse* response) { order.push_back(response->getHttpRequest()->getTag()); });
        client.send(request);
    }
    ASSERT_TRUE(stepUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"/a", "/b", "/c"}));
    std::vector<std::string> heads = server.heads();
    ASSERT_EQ(heads.size(), 3u);
    for (const std::string& head : heads) {
        // The line breaks on both sides make this match a whole header line: "X-Snake-Client: 70"
        // would not pass.
        EXPECT_NE(head.find("\r\nX-Snake-Client: 7\r\n"), std::string::npos) << head;
        EXPECT_NE(head.find("\r\nRange: bytes=10-\r\n"), std::string::npos) << head;
    }
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsEverythingPendingWithoutCallingBack) {
    Seen held, queued;
    bool heldDestroyed = false, queuedDestroyed = false;
    auto client = std::make_unique<HttpClient>();
    get(*client, server.url("/hold"), held, heldDestroyed);
    get(*client, server.url("/big"), queued, queuedDestroyed);
    // The first transfer is under way (the server holds it open), the second waits behind it.
    ASSERT_TRUE(stepUntil([&] { return server.requestCount() == 1; }));
    client.reset();
    // These frames give a response that was posted in spite of the cancellation the chance to run
    // and be counted.
    harness->step(3);
    EXPECT_EQ(held.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    EXPECT_TRUE(heldDestroyed);
    EXPECT_TRUE(queuedDestroyed);
    // Still one: the queued request never reached the server, not even after the held connection
    // was freed.
    EXPECT_EQ(server.requestCount(), 1u);
    // The aborted transfer's connection is closed, not left open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The hang-up is counted on the server's thread, so this waits in real time; no engine frame
    // is needed for it.
    while (server.hangUps() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.hangUps(), 1);
}

TEST_F(HttpClientTest, AResponseAlreadyPostedIsDroppedWhenTheClientGoesFirst) {
    Seen seen;
    bool destroyed = false;
    auto client = std::make_unique<HttpClient>();
    get(*client, server.url("/ok"), seen, destroyed);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Watches the job count without stepping, because a step would run the job and deliver the
    // response. The client must go while the response is still queued.
    while (scheduler->pendingMainThreadJobs() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(scheduler->pendingMainThreadJobs(), 1u);
    client.reset();
    // Runs the job left in the queue now that its client is gone; it must neither call the target
    // nor keep it alive.
    harness->step();
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(destroyed);
}

TEST_F(HttpClientTest, TheSharedClientCanBeDestroyedAndMadeAgain) {
    Seen first, second;
    bool firstDestroyed = false, secondDestroyed = false;
    get(*HttpClient::getInstance(), server.url("/hold"), first, firstDestroyed);
    ASSERT_TRUE(stepUntil([&] { return server.requestCount() == 1; }));
    HttpClient::destroyInstance();
    // No frame is stepped in between, so destroyInstance itself must have let go of the request
    // and its target.
    EXPECT_TRUE(firstDestroyed);
    get(*HttpClient::getInstance(), server.url("/ok"), second, secondDestroyed);
    // The server takes one connection at a time, so this answer can come only if destroying the
    // first client really closed the held connection.
    ASSERT_TRUE(stepUntil([&] { return second.calls > 0; })) << "requests the server read: " << server.requestCount();
    EXPECT_TRUE(second.succeed);
    EXPECT_EQ(first.calls, 0);
    // Leaves no shared client, with its pending work, for the next test.
    HttpClient::destroyInstance();
}

}  // namespace

/*
 * Makes SocketEventJob objects by hand and calls run on them directly, with no pumping of the
 * network, to see which callback reaches a RecordingHandler. The jobs are tried on a client that
 * is usable, on one that everybody else has released, and on one closed while they were pending.
 * Each client is given up twice, through destroySocket and through release, because the network
 * and the test each hold a reference.
 */
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "RecordingHandler.h"
#include "net/SocketClient.h"
#include "net/SocketEventJob.h"
#include "net/SocketNetwork.h"

namespace {

using namespace nettest;

TEST(SocketEventJob, KindAndCodeChooseTheHandlerCallback) {
    const struct {
        int kind;
        // Matters for kind 2 only in this table: codes 2 and 3 arrive as Close, while 1 and 7
        // arrive as Error and carry the code along.
        int code;
        bool called;
        SocketEvent::Type type;
        // The code the recorded event must hold, not the job's: {2, 3} expects 0 because onClose
        // passes none, {2, 7} expects 7.
        int errorCode;
    } cases[] = {
        {0, 0, true, SocketEvent::Connect, 0}, {1, 0, true, SocketEvent::Handler, 0},
        {2, 1, true, SocketEvent::Error, 1},   {2, 2, true, SocketEvent::Close, 0},
        {2, 3, true, SocketEvent::Close, 0},   {2, 7, true, SocketEvent::Error, 7},
        {3, 0, false, SocketEvent::Error, 0},  {-1, 2, false, SocketEvent::Error, 0},
    };
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
        // A new handler for each row, so that the event count starts at 0. It is declared before
        // the client is created and lives until the row has released it.
        RecordingHandler handler;
        SocketClient* client = network->createSocket(nullptr, &handler);
        SocketEventJob(client, c.kind, c.code).run();
        // An ASSERT, since events[0] is read next. Kinds 3 and -1 must leave the list empty, and
        // their type column is not looked at.
        ASSERT_EQ(handler.events.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(handler.events[0].type, c.type);
            EXPECT_EQ(handler.events[0].code, c.errorCode);
        }
        network->destroySocket(client);
        client->release();
    }
}

TEST(SocketEventJob, JobKeepsItsClientAliveAfterEveryoneElseLetGo) {
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    RecordingHandler handler;
    SocketClient* client = network->createSocket(nullptr, &handler);
    // The job has to exist before the two calls below, as its reference is what keeps the client
    // from being deleted by them.
    auto* job = new SocketEventJob(client, SocketEventJob::KindFailure, SocketEventJob::CodeReadFailed);
    network->destroySocket(client);
    client->release();  // only the job holds the client now
    job->run();         // the client is still whole: its handler is called
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].type, SocketEvent::Close);
    delete job;  // the last reference: deletes the client
}

TEST(SocketEventJob, JobOfAClosedClientCallsNothing) {
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    RecordingHandler handler;
    SocketClient* client = network->createSocket(nullptr, &handler);
    ASSERT_GE(client->connect("127.0.0.1", server.port(), 60), 0);
    const struct {
        int kind;
        int code;
    } jobs[] = {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
    std::vector<SocketEventJob*> pending;
    for (const auto& j : jobs) pending.push_back(new SocketEventJob(client, j.kind, j.code));
    // Closing between the making and the running of the jobs is the point of the test: they were
    // made for an open client, so run itself has to find out that it is closed.
    client->close();
    for (SocketEventJob* job : pending) {
        job->run();
        // Each job is deleted before the client is given up below, so the jobs' references are
        // gone by then.
        delete job;
    }
    EXPECT_TRUE(handler.events.empty());
    network->destroySocket(client);
    client->release();
}

}  // namespace

#include <gtest/gtest.h>

#include "RecordingHandler.h"
#include "SocketClient.h"
#include "SocketEventJob.h"
#include "SocketNetwork.h"

namespace {

using namespace nettest;

TEST(SocketEventJob, KindAndCodeChooseTheHandlerCallback) {
    const struct {
        int kind;
        int code;
        bool called;
        SocketEvent::Type type;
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
        RecordingHandler handler;
        SocketClient* client = network->createSocket(nullptr, &handler);
        SocketEventJob(client, c.kind, c.code).run();
        ASSERT_EQ(handler.events.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(handler.events[0].type, c.type);
            EXPECT_EQ(handler.events[0].code, c.errorCode);
        }
        network->destroySocket(client);
        client->release();
    }
}

TEST(SocketEventJob, JobKeepsItsClientAliveAndRunsSilentlyAfterClose) {
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    RecordingHandler handler;
    SocketClient* client = network->createSocket(nullptr, &handler);
    auto* job = new SocketEventJob(client, SocketEventJob::KindFailure, SocketEventJob::CodeReadFailed);
    client->close();
    network->destroySocket(client);
    client->release();  // only the job holds the client now
    job->run();
    EXPECT_TRUE(handler.events.empty());
    delete job;  // the last reference: deletes the client
}

}  // namespace

/*
 * Checks both directions of the platform bridge, with lambdas playing the platform's part.
 * Outgoing calls look up a handler by class path, method name and JNI-style signature, and a typed
 * result comes back as an optional that is empty when there is no usable value. Incoming messages
 * are posted from another thread and wait until the harness steps a frame, when the callback runs
 * on the test's own thread. Refused calls show up in the log the harness collects, so the log is
 * cleared just before the calls whose lines are counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "engine/bridge/Bridge.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

constexpr const char* kDeviceClass = "com/example/platform/DeviceHelper";
// JNI notation for a method that takes no arguments and returns a Java string.
constexpr const char* kStringResult = "()Ljava/lang/String;";

Bridge* bridge() { return Bridge::getInstance(); }

}  // namespace

TEST_F(EngineTest, AMissingMethodLogsItsNameAtTheInfoLevel) {
    // This one registration makes the near misses below meaningful: the class and the method name
    // both exist, yet a call has to match class, name and signature together.
    ASSERT_TRUE(bridge()->registerStaticMethod(kDeviceClass, "getImei", kStringResult,
                                               [](const BridgeArgs&) { return BridgeValue(std::string("35-1")); }));
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
        const char* logName;
        const char* expectedLine;
    };
    // The last field of the input is the name to log. Left empty, the called method's own name is
    // logged; given, it replaces that name, so a failed call to startZxing is reported as
    // openZxing.
    const Case cases[] = {
        {kDeviceClass, "getImsi", kStringResult, "", "getImsi mothod not found!"},
        {kDeviceClass, "getImei", "(I)Ljava/lang/String;", "", "getImei mothod not found!"},  // other signature
        {"com/example/Other", "getImei", kStringResult, "", "getImei mothod not found!"},      // other class
        {"com/example/Tools", "startZxing", "()V", "openZxing", "openZxing mothod not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedLine);
        harness->clearLog();
        EXPECT_FALSE(bridge()->callStaticStringMethod(c.classPath, c.method, c.signature, {}, c.logName));
        std::vector<LogLine> lines = harness->logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLine::Level::Info);
        EXPECT_EQ(lines[0].tag, Bridge::kLogTag);
        EXPECT_EQ(lines[0].text, c.expectedLine);
        EXPECT_EQ(formatLogLine(lines[0]), std::string("I/") + Bridge::kLogTag + ": " + c.expectedLine);
    }
    harness->clearLog();
    // The control case: the exact triple finds the handler, returns its string and logs nothing.
    EXPECT_EQ(bridge()->callStaticStringMethod(kDeviceClass, "getImei", kStringResult), std::string("35-1"));
    EXPECT_TRUE(harness->logLines().empty());
}

TEST_F(EngineTest, BridgeCallsCarryTypedArgumentsAndResults) {
    std::vector<std::string> seen;
    bridge()->registerStaticMethod("org/example/Input", "sendRequestInput", "(Ljava/lang/String;Ljava/lang/String;III)V",
                                   [&](const BridgeArgs& args) {
                                       // std::get throws if an argument holds another type, so
                                       // this handler relies on the bridge having matched the
                                       // arguments to the signature first. The three ints are
                                       // added up: 1, 10 and 0 give the 11 in "0|snake|11".
                                       seen.push_back(std::get<std::string>(args[0]) + "|" +
                                                      std::get<std::string>(args[1]) + "|" +
                                                      std::to_string(std::get<int>(args[2]) + std::get<int>(args[3]) +
                                                                     std::get<int>(args[4])));
                                       return BridgeValue();
                                   });
    bridge()->registerStaticMethod(kDeviceClass, "deleteDirectory", "(Ljava/lang/String;)Z",
                                   [](const BridgeArgs& args) { return BridgeValue(!std::get<std::string>(args[0]).empty()); });
    bridge()->registerStaticMethod(kDeviceClass, "getApkVersion", kStringResult, [](const BridgeArgs&) { return BridgeValue(); });
    // Declared to return an int but answers with a string, which sets up the wrong-type case
    // below.
    bridge()->registerStaticMethod(kDeviceClass, "count", "()I", [](const BridgeArgs&) { return BridgeValue(std::string("oops")); });

    EXPECT_TRUE(bridge()->callStaticVoidMethod("org/example/Input", "sendRequestInput",
                                               "(Ljava/lang/String;Ljava/lang/String;III)V",
                                               {std::string("0"), std::string("snake"), 1, 10, 0}));
    EXPECT_EQ(seen, (std::vector<std::string>{"0|snake|11"}));
    EXPECT_EQ(bridge()->callStaticBooleanMethod(kDeviceClass, "deleteDirectory", "(Ljava/lang/String;)Z",
                                                {std::string("/x")}),
              true);
    // A null string comes back as nothing, so the caller falls back to its default.
    EXPECT_EQ(bridge()->callStaticStringMethod(kDeviceClass, "getApkVersion", kStringResult), std::nullopt);

    // Arguments that do not fit the signature, or a result of the wrong type, are refused and logged.
    harness->clearLog();
    // Two arguments are passed where the signature lists five. The handler must not run at all,
    // which is why seen still has one entry afterwards.
    EXPECT_FALSE(bridge()->callStaticVoidMethod("org/example/Input", "sendRequestInput",
                                                "(Ljava/lang/String;Ljava/lang/String;III)V", {std::string("0"), 1}));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(bridge()->callStaticIntMethod(kDeviceClass, "count", "()I"), std::nullopt);
    // The lines are copied here, before the refused registration below, so only the two failed
    // calls are counted.
    std::vector<LogLine> lines = harness->logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLine::Level::Error);
    EXPECT_EQ(lines[1].level, LogLine::Level::Error);
    // A java.util.List parameter is refused when the method is registered, not later when it is
    // called.
    EXPECT_FALSE(bridge()->registerStaticMethod(kDeviceClass, "bad", "(Ljava/util/List;)V",
                                                [](const BridgeArgs&) { return BridgeValue(); }));
}

TEST_F(EngineTest, CompletionMessagesArriveOnTheMainThreadNextFrame) {
    // Null and empty strings would look alike once copied into std::string, so separate flags
    // record whether each pointer was set.
    struct Received {
        int id;
        std::string status, text;
        bool hasStatus, hasText;
        std::thread::id thread;
    };
    std::vector<Received> received;
    int handle = bridge()->registerMessageCallback([&](int id, const char* status, const char* text) {
        received.push_back({id, status ? status : "", text ? text : "", status != nullptr, text != nullptr,
                            std::this_thread::get_id()});
    });
    std::thread platform([] {
        bridge()->postMessage(1, std::string("1"), std::string("http://example.invalid/add?uid=5"));
        bridge()->postMessage(1, std::nullopt, std::nullopt);  // a cancelled scan
    });
    // Joining first proves that both messages were already posted while received was still empty:
    // posting only queues them, and the step below delivers them in the order they were posted.
    platform.join();
    EXPECT_TRUE(received.empty());
    harness->step();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].id, 1);
    EXPECT_EQ(received[0].status, "1");
    EXPECT_EQ(received[0].text, "http://example.invalid/add?uid=5");
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(received[1].hasStatus);
    EXPECT_FALSE(received[1].hasText);

    // Without a callback the next message is dropped from this test's view, so the count stays at
    // two after another frame.
    bridge()->unregisterMessageCallback(handle);
    bridge()->postMessage(0, std::string("0"), std::string("token"));
    harness->step();
    EXPECT_EQ(received.size(), 2u);
}

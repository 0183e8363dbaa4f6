// The scanner bridge: the start call on the platform's tools class, the completion through the messaging
// library (only message id 1 counts; the code from the status text or else the id), the miss line when
// the platform has no scanner, and a screen that is gone receiving nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "EngineHarness.h"
#include "engine/bridge/Bridge.h"
#include "platform/QrScanBridge.h"

namespace {

using engine::Bridge;

// The text is optional so that a null from the bridge stays distinct from an empty string.
struct ScanResult {
    int calls = 0;
    int code = -99;
    std::optional<std::string> text;
    QrScanBridge* bridge = nullptr;
};

// Takes a null text, which a cancelled scan delivers, and stores it as nullopt.
void recordScan(int code, const char* text, QrScanBridge* bridge, void* context) {
    auto* result = static_cast<ScanResult*>(context);
    ++result->calls;
    result->code = code;
    result->text = text ? std::optional<std::string>(text) : std::nullopt;
    result->bridge = bridge;
}

class QrScanBridgeTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // The bridge instance is shared between tests and may still hold the address of this
        // fixture's result. If the test has already forgotten it, this changes nothing.
        QrScanBridge::getInst()->forget(&result);
        EngineTest::TearDown();
    }
    void registerScanner() {
        Bridge::getInstance()->registerStaticMethod(QrScanBridge::kToolsClass, QrScanBridge::kStartMethod,
                                                    QrScanBridge::kVoidSignature, [this](const engine::BridgeArgs&) {
                                                        ++started;
                                                        return engine::BridgeValue();
                                                    });
    }
    // Its address is the context handed to openZxing, and forget recognises the scan by that same
    // address.
    ScanResult result;
    int started = 0;
};

TEST_F(QrScanBridgeTest, TheCompletionReachesTheCallbackOfTheScan) {
    registerScanner();
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(QrScanBridge::getInst()->getCallback(), &recordScan);

    struct Case {
        const char* name;
        int messageId;
        std::optional<std::string> status;
        std::optional<std::string> text;
        bool delivered;
        int code;
    };
    // Status "3ok" is used with message id 1 so that the two possible sources of the code differ.
    // Rows that are not delivered leave their code unused.
    const Case cases[] = {
        {"a login result is not a scan", 0, std::string("1"), std::string("x"), false, 0},
        {"another service", 2, std::string("1"), std::string("x"), false, 0},
        {"status text gives the code", 1, std::string("3ok"), std::string("vellsnake:\\addfriend?fid=5&"), true, 3},
        {"no status: the message id", 1, std::nullopt, std::string("t"), true, 1},
        {"cancelled: no text", 1, std::string("0"), std::nullopt, true, 0},
    };
    // The result is not reset between rows, so a running total is compared: 0, 0, 1, 2, 3. One
    // openZxing call serves all three deliveries.
    int expectedCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge::getInstance()->postMessage(c.messageId, c.status, c.text);
        harness->step();
        if (c.delivered) ++expectedCalls;
        ASSERT_EQ(result.calls, expectedCalls);
        // After an undelivered row the result still holds older values, so there is nothing to
        // compare.
        if (!c.delivered) continue;
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.bridge, QrScanBridge::getInst());
    }
    // The message of another service is logged although it never reaches the callback.
    EXPECT_TRUE(harness->logContains("commMsgCallback msgId 2"));
}

TEST_F(QrScanBridgeTest, WithoutAScannerOnlyTheCallbackIsStored) {
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    EXPECT_TRUE(harness->logContains("openZxing mothod not found!"));
    EXPECT_EQ(QrScanBridge::getInst()->getCallback(), &recordScan);
    // Message id 1 would count as a scan result, but with the start method missing it finds no
    // receiver.
    Bridge::getInstance()->postMessage(1, std::string("1"), std::string("x"));
    harness->step();
    EXPECT_EQ(result.calls, 0) << "nothing was registered with the messaging library";
}

TEST_F(QrScanBridgeTest, AForgottenScanReachesNobody) {
    registerScanner();
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    ScanResult other;
    // forget clears the callback only when the context matches the stored one, so a screen cannot
    // drop a scan started by another.
    QrScanBridge::getInst()->forget(&other);  // another context: nothing changes
    EXPECT_EQ(QrScanBridge::getInst()->getCallback(), &recordScan);
    QrScanBridge::getInst()->forget(&result);
    EXPECT_EQ(QrScanBridge::getInst()->getCallback(), nullptr);
    // The scanner was found and the scan started, so here it is the cleared callback that keeps
    // the late result from arriving.
    Bridge::getInstance()->postMessage(1, std::string("1"), std::string("x"));
    harness->step();
    EXPECT_EQ(result.calls, 0);
}

}  // namespace

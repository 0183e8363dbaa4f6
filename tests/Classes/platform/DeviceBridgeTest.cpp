// The platform calls over the bridge: what the game gets when a method is missing, the buffer contract of
// the text calls, the account login's completion, and the desktop's own implementations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopPlatform.h"
#include "EngineHarness.h"
#include "TempDir.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "platform/AccountLogin.h"
#include "platform/PhoneUtils.h"

namespace fs = std::filesystem;

namespace {

using engine::Bridge;
using engine::BridgeArgs;
using engine::BridgeValue;

// The tests register handlers under PhoneUtils' own class and signature constants, so the handler
// and the call under test cannot drift apart.
constexpr const char* kDevice = PhoneUtils::kDeviceHelperClass;
constexpr const char* kStringResult = PhoneUtils::kStringResult;

// Registers no method by itself. The miss tests depend on that, and a test that wants an answer
// has to register one first.
class DeviceBridge : public testsupport::EngineTest {
protected:
    // The handler holds its own copy of the value and ignores its arguments, so every call gets
    // the same answer. A failed ASSERT here leaves only this helper; the calling test runs on.
    void registerText(const char* method, BridgeValue value) {
        ASSERT_TRUE(Bridge::getInstance()->registerStaticMethod(
            kDevice, method, kStringResult, [value](const BridgeArgs&) { return value; }));
    }
    // The one line a miss writes: info level, the bridge's tag.
    void expectMissLine(const std::string& method) {
        auto lines = harness->logLines();
        // Exactly one line is required, so a call that logs anything besides the miss fails too.
        // The ASSERT also guards the lines[0] reads below.
        ASSERT_EQ(lines.size(), 1u) << method;
        EXPECT_EQ(lines[0].text, method + " mothod not found!");
        EXPECT_EQ(lines[0].level, engine::LogLine::Level::Info);
        EXPECT_EQ(lines[0].tag, Bridge::kLogTag);
        // Empties the log so that the next call in the same test is again measured from zero
        // lines.
        harness->clearLog();
    }
};

struct TextCall {
    const char* method;  // the platform's method name, as the miss line writes it
    void (*call)(char*, int);
};

// The strings are the platform's spellings and may differ from the C++ names: "getSDpath" has a
// small p, getSDPath a capital one.
const TextCall kTextCalls[] = {
    {"getImsi", &PhoneUtils::getImsi},
    {"getImei", &PhoneUtils::getImei},
    {"getChannel", &PhoneUtils::getChannel},
    {"getSDpath", &PhoneUtils::getSDPath},
};

TEST_F(DeviceBridge, MissingTextMethodLeavesBufferAndLogsOneLine) {
    for (const TextCall& text : kTextCalls) {
        char buf[16];
        // The fill holds no zero byte, so even a lone terminator written by the call would show
        // up.
        std::memset(buf, '#', sizeof buf);
        text.call(buf, sizeof buf);
        // Both strings are built with an explicit length because the untouched buffer has no
        // terminating zero to stop at.
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#')) << text.method;
        expectMissLine(text.method);
    }
}

TEST_F(DeviceBridge, MissingMethodsOfOtherShapes) {
    // 1001 is what getApkVersion falls back to when the platform gives no version.
    EXPECT_EQ(PhoneUtils::getApkVersion(), 1001);
    expectMissLine("getApkVersion");
    PhoneUtils::installApk("/x/test.apk");
    expectMissLine("installApk");
    PhoneUtils::deleteDirectory("/x");
    expectMissLine("deleteDirectory");
    AccountLogin::restartApp();
    expectMissLine("restartApp");

    char cls[8] = {};
    char method[8] = {};
    EXPECT_FALSE(AccountLogin::needLogin3rdAccont(cls, 7, method, 7));
    // Two lines, because the class name and the method name are each looked up, and a miss on one
    // does not stop the other lookup.
    EXPECT_EQ(harness->logCount("getResourceString mothod not found!"), 2u);
}

TEST_F(DeviceBridge, TextIsCutToKeepTheTerminatingZero) {
    registerText("getChannel", std::string("abcdefgh"));
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // A length of 5 leaves room for four characters and the zero: "abcd" fills buf[0] to buf[3],
    // the zero goes to buf[4], and buf[5] keeps its '#'.
    PhoneUtils::getChannel(buf, 5);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], '#');  // nothing written past the given length

    char whole[16] = {};
    PhoneUtils::getChannel(whole, sizeof whole);
    EXPECT_STREQ(whole, "abcdefgh");
    EXPECT_TRUE(harness->logLines().empty());
}

TEST_F(DeviceBridge, NullTextCopiesNothing) {
    // A default BridgeValue stands for a null answer. Unlike an empty string, which would empty
    // the buffer, it leaves the old text in place.
    registerText("getImei", BridgeValue());
    char buf[4] = {'k', 'e', 'p', '\0'};
    PhoneUtils::getImei(buf, sizeof buf);
    EXPECT_STREQ(buf, "kep");
}

TEST_F(DeviceBridge, ApkVersionIsReadAsDecimal) {
    // Text that is not a number reads as 0, while a null answer gives the same 1001 as a missing
    // method.
    struct Case { BridgeValue platform; int expected; };
    for (const Case& c : {Case{std::string("1203"), 1203}, Case{std::string("abc"), 0}, Case{BridgeValue(), 1001}}) {
        // The same method is registered anew for each case, so the test relies on the latest
        // registration being the one that answers.
        registerText("getApkVersion", c.platform);
        EXPECT_EQ(PhoneUtils::getApkVersion(), c.expected);
    }
}

TEST_F(DeviceBridge, DeleteDirectoryPassesThePath) {
    // The handler writes through a reference to this local, and the value is checked right after
    // the call without a step: the bridge call has to run the handler before it returns.
    std::string seen;
    Bridge::getInstance()->registerStaticMethod(kDevice, "deleteDirectory", PhoneUtils::kStringToBoolean,
                                                [&seen](const BridgeArgs& args) {
                                                    seen = std::get<std::string>(args[0]);
                                                    return BridgeValue(false);
                                                });
    PhoneUtils::deleteDirectory("/data/apkupdata");
    EXPECT_EQ(seen, "/data/apkupdata");
}

// ---- Account login ---------------------------------------------------------------------------------------

struct LoginResult {
    int calls = 0;
    int code = -1;
    std::string text;
    void* context = nullptr;
};

// The context must point to a LoginResult that is still alive when the message is delivered.
void recordLogin(int code, const char* result, void* context) {
    auto* record = static_cast<LoginResult*>(context);
    ++record->calls;
    record->code = code;
    // Assigning a null pointer to a std::string is undefined, so this recorder relies on a login
    // without text arriving as an empty string.
    record->text = result;
    record->context = context;
}

class AccountLoginTest : public DeviceBridge {
protected:
    // Answers the two resource keys needLogin3rdAccont asks for and gives null for other keys. The
    // names are captured by value because the handler outlives this call.
    void configure(const std::string& cls, const std::string& method) {
        Bridge::getInstance()->registerStaticMethod(
            AccountLogin::kAccountClass, "getResourceString", AccountLogin::kResourceSignature,
            [cls, method](const BridgeArgs& args) {
                const std::string& key = std::get<std::string>(args[0]);
                if (key == AccountLogin::kClassNameResource) return BridgeValue(cls);
                if (key == AccountLogin::kMethodNameResource) return BridgeValue(method);
                return BridgeValue();
            });
    }
};

TEST_F(AccountLoginTest, NeedsLoginOnlyWhenBothNamesAreConfigured) {
    struct Case { std::string cls, method; bool expected; };
    for (const Case& c : {Case{"com/x/Login", "start", true}, Case{"com/x/Login", "", false},
                          Case{"", "start", false}}) {
        configure(c.cls, c.method);
        char cls[128] = {};
        char method[128] = {};
        EXPECT_EQ(AccountLogin::needLogin3rdAccont(cls, 127, method, 127), c.expected) << c.cls << "/" << c.method;
        // The names are copied out even when the answer is false: with an empty method name, cls
        // still receives "com/x/Login".
        EXPECT_EQ(std::string(cls), c.cls);
        EXPECT_EQ(std::string(method), c.method);
    }
}

TEST_F(AccountLoginTest, CompletionReachesTheRememberedCallback) {
    int started = 0;
    Bridge::getInstance()->registerStaticMethod("com/x/Login", "start", "()V", [&started](const BridgeArgs&) {
        ++started;
        return BridgeValue();
    });
    LoginResult result;
    AccountLogin::login3rdAccount("com/x/Login", "start", &recordLogin, &result);
    // The platform's login method has run by the time login3rdAccount returns; only the completion
    // needs a message and a step.
    EXPECT_EQ(started, 1);

    // Other services' messages are not login results.
    Bridge::getInstance()->postMessage(3, std::string("0"), std::string("qr"));
    harness->step();
    EXPECT_EQ(result.calls, 0);

    // The code is the number at the start of the status: "2ok" gives 2 and the rest is ignored.
    Bridge::getInstance()->postMessage(0, std::string("2ok"), std::string("uid-42"));
    harness->step();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.text, "uid-42");
    EXPECT_EQ(result.context, &result);

    // No status: code 1; no text: an empty one, never a null the start screen would trip on.
    Bridge::getInstance()->postMessage(0, std::nullopt, std::nullopt);
    harness->step();
    // The count goes on to 2 after a single login call, so a completion does not use up the
    // remembered callback.
    EXPECT_EQ(result.calls, 2);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.text, "");
}

TEST_F(AccountLoginTest, SecondLoginReplacesTheFirstCallback) {
    Bridge::getInstance()->registerStaticMethod("com/x/Login", "start", "()V",
                                                [](const BridgeArgs&) { return BridgeValue(); });
    LoginResult first, second;
    AccountLogin::login3rdAccount("com/x/Login", "start", &recordLogin, &first);
    // There is one slot for callback and context. Both logins pass the same function, so only the
    // context tells which one was kept.
    AccountLogin::login3rdAccount("com/x/Login", "start", &recordLogin, &second);
    Bridge::getInstance()->postMessage(0, std::string("0"), std::string("u"));
    harness->step();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.code, 0);
}

TEST_F(AccountLoginTest, MissingLoginMethodIsLogged) {
    LoginResult result;
    AccountLogin::login3rdAccount("com/x/Login", "absent", &recordLogin, &result);
    expectMissLine("absent");
}

// ---- The desktop's methods -------------------------------------------------------------------------------

class DesktopMethods : public DeviceBridge {
protected:
    void SetUp() override {
        DeviceBridge::SetUp();
        // The restart hook captures this fixture, so it must be uninstalled before the fixture is
        // destroyed.
        desktop::DesktopPlatform::install([this] { ++restarts; });
        // A sibling of the writable directory, so that "<writable>/../<name>" names it exactly.
        outsideDir = std::make_unique<testsupport::TempDir>(
            "snake-outside", fs::path(writable()).parent_path().parent_path().string());
        outside = outsideDir->path();
        // With an empty path, the file below would be created as "/keep.txt" in the root of the
        // file system.
        ASSERT_FALSE(outside.empty());
        std::ofstream(outside + "/keep.txt") << "not the game's";
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the platform methods and their hook go first, the
        // engine last.
        desktop::DesktopPlatform::uninstall();
        outsideDir.reset();
        DeviceBridge::TearDown();
    }
    // The path ends in a slash, which is why tests append names directly and why SetUp takes
    // parent_path twice: for "/a/b/" the first gives "/a/b", the second "/a".
    std::string writable() const { return engine::FileUtils::getInstance()->getWritablePath(); }

    int restarts = 0;
    std::unique_ptr<testsupport::TempDir> outsideDir;
    std::string outside;
};

TEST_F(DesktopMethods, AnswerTheDeviceCalls) {
    char channel[64] = {};
    PhoneUtils::getChannel(channel, 63);
    EXPECT_STREQ(channel, "desktop");
    // This equals the fallback for a missing method, so the value alone does not prove an answer;
    // the empty log checked at the end does.
    EXPECT_EQ(PhoneUtils::getApkVersion(), 1001);

    char imei[128] = {};
    PhoneUtils::getImei(imei, 127);
    EXPECT_EQ(std::strlen(imei), 15u);
    EXPECT_EQ(std::string(imei).find_first_not_of("0123456789"), std::string::npos);
    char again[128] = {};
    PhoneUtils::getImei(again, 127);
    EXPECT_STREQ(again, imei);  // the same device every time

    // Starts non-empty so that an empty answer, which clears it, differs from a miss or a null,
    // which would leave the "x".
    char imsi[128] = {'x', '\0'};
    PhoneUtils::getImsi(imsi, 127);
    EXPECT_STREQ(imsi, "");

    char sd[128] = {};
    PhoneUtils::getSDPath(sd, 127);
    ASSERT_GT(std::strlen(sd), 0u);
    // Searching backwards from position 0 can match only at the start, so this tests that the path
    // begins with the writable directory.
    EXPECT_EQ(std::string(sd).rfind(writable(), 0), 0u) << sd;
    EXPECT_TRUE(fs::is_directory(sd));
    EXPECT_TRUE(harness->logLines().empty());
}

TEST_F(DesktopMethods, DeleteDirectoryRemovesAnUpdateDirectory) {
    char sd[128] = {};
    PhoneUtils::getSDPath(sd, 127);
    const std::string updates = std::string(sd) + "/apkupdata";
    // The nested directory and the file below make sure that a directory with contents is removed.
    fs::create_directories(updates + "/nested");
    std::ofstream(updates + "/test.apk") << "package";
    PhoneUtils::deleteDirectory(updates);
    EXPECT_FALSE(fs::exists(updates));
    EXPECT_TRUE(fs::is_directory(sd));
}

TEST_F(DesktopMethods, DeleteDirectoryRefusesPathsOutsideTheGame) {
    fs::create_directories(writable() + "inner");
    fs::create_symlink(outside, writable() + "inner/link");
    const std::string name = fs::path(outside).filename().string();
    // The entries cover absolute, relative and empty paths, and ways of naming the root or the
    // outside directory through ".." or a link.
    const std::vector<std::string> refused = {
        outside,
        writable() + "../" + name,
        writable() + "inner/../../" + name,  // climbs out from below
        writable() + "inner/..",             // back to the root itself
        writable() + "inner/link",  // a link inside that leads out
        writable(),                 // the root itself is not an update directory
        writable() + ".",
        "/",
        "",
        "relative/dir",
    };
    for (const std::string& path : refused) {
        // Without this, the refusal logged for an earlier path would satisfy the check for the
        // current one.
        harness->clearLog();
        PhoneUtils::deleteDirectory(path);
        EXPECT_TRUE(fs::exists(outside + "/keep.txt")) << path;
        EXPECT_TRUE(harness->logContains("refusing to delete")) << path;
    }
    // Had any spelling of the root been accepted, this directory would be gone as well.
    EXPECT_TRUE(fs::is_directory(writable() + "inner"));
}

TEST_F(DesktopMethods, DeleteDirectoryResolvesDotDotBeforeDeciding) {
    // ".." that stays inside the game's directories is an ordinary path inside them.
    fs::create_directories(writable() + "inner");
    fs::create_directories(writable() + "updates/old");
    // Resolves to "updates" directly below the writable directory, so it is deleted with its "old"
    // subdirectory, while "inner", named only on the way, stays.
    PhoneUtils::deleteDirectory(writable() + "inner/../updates");
    EXPECT_FALSE(fs::exists(writable() + "updates"));
    EXPECT_TRUE(fs::is_directory(writable() + "inner"));
    EXPECT_FALSE(harness->logContains("refusing to delete"));
}

TEST_F(DesktopMethods, RestartAndTheUnofferedMethods) {
    AccountLogin::restartApp();
    EXPECT_EQ(restarts, 1);

    // Drops whatever the restart logged, so the count below covers the login lookup alone.
    harness->clearLog();
    char cls[128] = {};
    char method[128] = {};
    EXPECT_FALSE(AccountLogin::needLogin3rdAccont(cls, 127, method, 127));
    // One miss line for each of the two resource texts the desktop does not have.
    EXPECT_EQ(harness->logCount("getResourceString mothod not found!"), 2u);
    EXPECT_STREQ(cls, "");
    EXPECT_STREQ(method, "");
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include <csignal>

#include "EngineHarness.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

KeyValueStore* store() { return KeyValueStore::getInstance(); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// What the directory holds besides the store itself: nothing, unless something was left behind.
std::vector<std::string> strayFiles(const std::string& dir) {
    std::vector<std::string> stray;
    for (const std::string& name : FileUtils::getInstance()->listFiles(dir)) {
        if (name != KeyValueStore::kFileName) stray.push_back(name);
    }
    return stray;
}

}  // namespace

TEST_F(EngineTest, StoredValuesSurviveARestart) {
    const std::string awkward = "  <a & \"b\">\n\r\tline\xE2\x9C\x93 ";
    store()->setIntegerForKey("settingData", 101);
    store()->setIntegerForKey("userid", -7);
    store()->setBoolForKey("flag", true);
    store()->setFloatForKey("volume", 0.35f);
    store()->setDoubleForKey("ratio", 1.0 / 3.0);
    store()->setStringForKey("portraiturl", "http://example.invalid/p.png?a=1&b=2");
    store()->setStringForKey("awkward", awkward);
    store()->setStringForKey("blank", "   ");
    store()->setStringForKey("empty", "");

    store()->purge();  // a new process: nothing in memory, no flush was called
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 101);
    EXPECT_EQ(store()->getIntegerForKey("userid", 0), -7);
    EXPECT_TRUE(store()->getBoolForKey("flag", false));
    EXPECT_FLOAT_EQ(store()->getFloatForKey("volume", 0.f), 0.35f);
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("ratio", 0.0), 1.0 / 3.0);
    EXPECT_EQ(store()->getStringForKey("portraiturl", ""), "http://example.invalid/p.png?a=1&b=2");
    EXPECT_EQ(store()->getStringForKey("awkward", ""), awkward);
    EXPECT_EQ(store()->getStringForKey("blank", "x"), "   ");
    EXPECT_EQ(store()->getStringForKey("empty", "x"), "");
    EXPECT_TRUE(strayFiles(harness->writablePath()).empty());
}

TEST_F(EngineTest, MissingOrMistypedValuesReadAsTheDefault) {
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 0);
    EXPECT_EQ(store()->getIntegerForKey("current-version", 1003), 1003);
    EXPECT_EQ(store()->getStringForKey("portraiturl", ""), "");
    store()->setStringForKey("userage", "twelve");
    store()->setStringForKey("big", "99999999999999999999");
    EXPECT_EQ(store()->getIntegerForKey("userage", 5), 5);
    EXPECT_EQ(store()->getIntegerForKey("big", 5), 5);
    EXPECT_FALSE(store()->getBoolForKey("userage", false));
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("userage", 2.5), 2.5);
    store()->deleteValueForKey("userage");
    store()->purge();
    EXPECT_FALSE(store()->hasKey("userage"));
    EXPECT_TRUE(store()->hasKey("big"));
}

TEST_F(EngineTest, ACorruptStoreIsSetAsideAndReadsAsEmpty) {
    const std::string path = harness->writablePath() + KeyValueStore::kFileName;
    const std::string corrupt[] = {
        "<store><entry key=\"settingData\">101</entry>",  // cut off mid-write by something else
        std::string("\x00\x01\x02garbage", 10),
        "",
        "<other><entry key=\"a\">1</entry></other>",
    };
    for (const std::string& content : corrupt) {
        SCOPED_TRACE(testing::Message() << "content of " << content.size() << " bytes");
        store()->purge();
        harness->clearLog();
        writeFile(path, content);

        EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 0);
        EXPECT_EQ(harness->logCount("is corrupt"), 1u);
        EXPECT_EQ(readFile(path + KeyValueStore::kCorruptSuffix), content) << "the bad file is kept for a look";
        EXPECT_FALSE(std::filesystem::exists(path));

        // The store works on: a new value is written and read back after a restart.
        store()->setIntegerForKey("settingData", 10);
        store()->purge();
        EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 10);
        EXPECT_EQ(harness->logCount("is corrupt"), 1u) << "logged once";
        std::filesystem::remove(path + KeyValueStore::kCorruptSuffix);
    }
}

TEST_F(EngineTest, TheStoreFollowsTheWritableDirectory) {
    store()->setIntegerForKey("visitorID", 1234);
    const std::string other = harness->writablePath() + "other/";
    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(other));
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("visitorID", 0), 0);
    store()->setIntegerForKey("visitorID", 99);
    EXPECT_EQ(store()->getFilePath(), other + KeyValueStore::kFileName);
    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(harness->writablePath()));
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("visitorID", 0), 1234);
}

TEST_F(EngineTest, AStoreThatCannotBeWrittenKeepsTheOldFile) {
    store()->setIntegerForKey("settingData", 1);
    const std::string before = readFile(store()->getFilePath());
    // A file-size limit below the store's size makes the write fail, whatever rights the test runs with.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    store()->setIntegerForKey("settingData", 2);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(harness->logContains("cannot write"));
    EXPECT_EQ(readFile(store()->getFilePath()), before);
    EXPECT_TRUE(strayFiles(harness->writablePath()).empty()) << "no temporary file is left behind";
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 1);
}

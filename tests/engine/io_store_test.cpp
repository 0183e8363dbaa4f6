/*
 * Tests the key-value store's persistence and how it deals with damaged, unreadable and unwritable
 * files. Purging drops the values held in memory, so the next read loads the file again; the tests
 * use this to stand in for a restart. Failures are brought about with process resource limits and
 * file permissions, which must be put back before the test goes on. Two kinds of trouble are kept
 * apart: a corrupt file is moved aside and replaced, while one that cannot be opened is never
 * overwritten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "EngineHarness.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

KeyValueStore* store() { return KeyValueStore::getInstance(); }

// Copies the raw bytes, whitespace and NULs included. A missing file reads as an empty string, not
// as an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
    // The stream is closed when the function returns, so the content is in the file before the
    // store looks at it.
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
    // Brings together what a text format easily damages: spaces at both ends, markup characters,
    // quotes, line breaks, a tab and non-ASCII bytes.
    const std::string awkward = "  <a & \"b\">\n\r\tline\xE2\x9C\x93 ";
    store()->setIntegerForKey("settingData", 101);
    store()->setIntegerForKey("userid", -7);
    store()->setBoolForKey("flag", true);
    store()->setFloatForKey("volume", 0.35f);
    // One third has no finite decimal form, so it comes back equal only if enough digits are
    // stored.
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
    // The default differs from the stored blanks, so an entry that was lost or trimmed cannot pass
    // for a correct one.
    EXPECT_EQ(store()->getStringForKey("blank", "x"), "   ");
    EXPECT_EQ(store()->getStringForKey("empty", "x"), "");
    EXPECT_TRUE(strayFiles(harness->writablePath()).empty());
}

TEST_F(EngineTest, MissingOrMistypedValuesReadAsTheDefault) {
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 0);
    EXPECT_EQ(store()->getIntegerForKey("current-version", 1003), 1003);
    EXPECT_EQ(store()->getStringForKey("portraiturl", ""), "");
    store()->setStringForKey("userage", "twelve");
    // Twenty nines exceed even the 64-bit integer range. Such a value must give the caller's
    // default, not a clamped or wrapped number.
    store()->setStringForKey("big", "99999999999999999999");
    EXPECT_EQ(store()->getIntegerForKey("userage", 5), 5);
    EXPECT_EQ(store()->getIntegerForKey("big", 5), 5);
    EXPECT_FALSE(store()->getBoolForKey("userage", false));
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("userage", 2.5), 2.5);
    store()->deleteValueForKey("userage");
    // Loads from the file again, so the checks below prove that the deletion was written out and
    // that the other key survived it.
    store()->purge();
    EXPECT_FALSE(store()->hasKey("userage"));
    EXPECT_TRUE(store()->hasKey("big"));
}

TEST_F(EngineTest, ACorruptStoreIsSetAsideAndReadsAsEmpty) {
    const std::string path = harness->writablePath() + KeyValueStore::kFileName;
    // Besides plain damage, the list has a well-formed document with the wrong root element, which
    // must be rejected too. The binary sample gives its length of 10, since its leading NUL would
    // otherwise end the string at once.
    const std::string corrupt[] = {
        "<store><entry key=\"settingData\">101</entry>",  // cut off mid-write by something else
        std::string("\x00\x01\x02garbage", 10),
        "",
        "<other><entry key=\"a\">1</entry></other>",
    };
    for (const std::string& content : corrupt) {
        SCOPED_TRACE(testing::Message() << "content of " << content.size() << " bytes");
        // Without the purge the store would answer from memory and never look at the content
        // written below.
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
        // Frees the plain suffix for the next round; otherwise the next bad file would be set
        // aside under a numbered name and the check above would read the old copy.
        std::filesystem::remove(path + KeyValueStore::kCorruptSuffix);
    }
}

TEST_F(EngineTest, TheStoreFollowsTheWritableDirectory) {
    store()->setIntegerForKey("visitorID", 1234);
    const std::string other = harness->writablePath() + "other/";
    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(other));
    // Drops the values loaded from the old directory, so the next read comes from the new one.
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("visitorID", 0), 0);
    store()->setIntegerForKey("visitorID", 99);
    EXPECT_EQ(store()->getFilePath(), other + KeyValueStore::kFileName);
    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(harness->writablePath()));
    store()->purge();
    // The first directory's file still holds its own value, so the 99 went only to the other
    // directory.
    EXPECT_EQ(store()->getIntegerForKey("visitorID", 0), 1234);
}

TEST_F(EngineTest, AStoreThatCannotBeWrittenKeepsTheOldFile) {
    store()->setIntegerForKey("settingData", 1);
    const std::string before = readFile(store()->getFilePath());
    // A file-size limit below the store's size makes the write fail, whatever rights the test runs with.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards without special
    // rights.
    tiny.rlim_cur = 16;
    // Going over the limit raises SIGXFSZ, which by default ends the process. It is ignored before
    // the limit drops, so that the write fails with an error the store can handle; the handler
    // comes back only after the limit is restored.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    store()->setIntegerForKey("settingData", 2);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(harness->logContains("cannot write"));
    EXPECT_EQ(readFile(store()->getFilePath()), before);
    EXPECT_TRUE(strayFiles(harness->writablePath()).empty()) << "no temporary file is left behind";
    // Discards the 2 that the failed setter was given, so the value read next is the one in the
    // untouched file.
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 1);
}

namespace {

// Runs `read` while `obstacle` keeps the store's file from being opened, then takes the obstacle away.
struct Obstacle {
    const char* name;
    std::function<bool(const std::string& path)> apply;  // false: not possible here, the case is skipped
    std::function<void(const std::string& path)> remove;
};

// Shared by the two lambdas of the first obstacle: apply saves the limit here and remove restores
// it. The obstacles are used one at a time, so one copy is enough.
struct rlimit g_savedFiles;

std::vector<Obstacle> readObstacles() {
    return {
        {"too many open files",
         [](const std::string&) {
             if (::getrlimit(RLIMIT_NOFILE, &g_savedFiles) != 0) return false;
             struct rlimit none = g_savedFiles;
             // A soft limit of zero stops new descriptors from being opened, while those already
             // open keep working.
             none.rlim_cur = 0;
             return ::setrlimit(RLIMIT_NOFILE, &none) == 0;
         },
         [](const std::string&) { ::setrlimit(RLIMIT_NOFILE, &g_savedFiles); }},
        // Root reads whatever the permissions say.
        {"no permission to read",
         [](const std::string& path) { return ::geteuid() != 0 && ::chmod(path.c_str(), 0) == 0; },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); }},
    };
}

}  // namespace

TEST_F(EngineTest, AStoreThatCannotBeReadIsLeftAloneAndTheGameRunsOnDefaults) {
    for (const Obstacle& obstacle : readObstacles()) {
        SCOPED_TRACE(obstacle.name);
        store()->purge();
        ASSERT_TRUE(store()->setIntegerForKey("settingData", 101));
        ASSERT_TRUE(store()->setStringForKey("portraiturl", "http://example.invalid/me.png"));
        const std::string path = store()->getFilePath();
        const std::string before = readFile(path);
        store()->purge();
        harness->clearLog();

        // Where the obstacle cannot be set up, the round ends before any check that depends on it.
        if (!obstacle.apply(path)) continue;
        const int read = store()->getIntegerForKey("settingData", 5);
        // Taken away before anything is checked, because the checks open the file themselves. It
        // also means that the refused writes below come from the store's own decision and not from
        // the obstacle.
        obstacle.remove(path);
        EXPECT_EQ(read, 5) << "defaults while the file cannot be read";
        EXPECT_EQ(harness->logCount("cannot read"), 1u);

        // Nothing this run sets may replace the file it could not read.
        EXPECT_FALSE(store()->setIntegerForKey("settingData", 3));
        EXPECT_EQ(store()->getIntegerForKey("settingData", 5), 3) << "kept for this run";
        EXPECT_FALSE(store()->setStringForKey("userid", "9"));
        EXPECT_FALSE(store()->flush());
        // Two setters and a flush were refused by now, and together they leave a single line.
        EXPECT_EQ(harness->logCount("not writing"), 1u) << "said once, not per write";
        EXPECT_EQ(readFile(path), before);
        EXPECT_TRUE(strayFiles(harness->writablePath()).empty());

        store()->purge();  // the next start, with the file readable again
        EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 101);
        EXPECT_EQ(store()->getStringForKey("portraiturl", ""), "http://example.invalid/me.png");
    }
}

TEST_F(EngineTest, ValuesRoundTripByteForByte) {
    std::string everyByte;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    // Explicit lengths keep the NULs in the strings: "before", one NUL and "after" make 6 + 1 + 5
    // = 12 bytes, where a plain literal would stop after 6.
    const std::string values[] = {
        std::string("before\0after", 12),
        std::string("\0", 1),
        std::string("ends in NUL\0", 12),
        everyByte,
        std::string("\x01\x02\x1f control", 11),
        "\xff\xfe not UTF-8 \xc3",
    };
    int n = 0;
    // Each value gets a key of its own, value0 to value5, so one file has to hold them all at the
    // same time.
    for (const std::string& value : values) ASSERT_TRUE(store()->setStringForKey("value" + std::to_string(n++), value));
    store()->purge();
    n = 0;
    for (const std::string& value : values) {
        SCOPED_TRACE(n);
        EXPECT_EQ(store()->getStringForKey("value" + std::to_string(n++), "missing"), value);
    }
    // Had these bytes made the file unreadable to the store's own parser, it would have been set
    // aside as corrupt on loading.
    EXPECT_EQ(harness->logCount("corrupt"), 0u);
}

TEST_F(EngineTest, EverySetAsideCopyIsKept) {
    const std::string path = harness->writablePath() + KeyValueStore::kFileName;
    const std::string contents[] = {"first broken store", "second broken store", "<third"};
    for (const std::string& content : contents) {
        // Each round plays a restart that finds a newly broken file. The copies set aside earlier
        // stay in place, so the names run from the plain suffix to ".1" and ".2" and the oldest
        // copy is never overwritten.
        store()->purge();
        writeFile(path, content);
        EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 0);
    }
    EXPECT_EQ(readFile(path + KeyValueStore::kCorruptSuffix), contents[0]);
    EXPECT_EQ(readFile(path + KeyValueStore::kCorruptSuffix + ".1"), contents[1]);
    EXPECT_EQ(readFile(path + KeyValueStore::kCorruptSuffix + ".2"), contents[2]);
    EXPECT_EQ(harness->logCount("is corrupt"), 3u);
}

TEST_F(EngineTest, TemporaryFilesOfKilledWritesAreRemovedAtStart) {
    ASSERT_TRUE(store()->setIntegerForKey("settingData", 7));
    const std::string dir = harness->writablePath();
    // The names follow the pattern of the store's file name, ".tmp" and six more characters, with
    // different endings so that cleaning up cannot rely on one fixed name.
    const std::string stale[] = {std::string(KeyValueStore::kFileName) + ".tmpA1b2C3",
                                 std::string(KeyValueStore::kFileName) + ".tmpzzzzzz"};
    for (const std::string& name : stale) writeFile(dir + name, "<store><entry key=\"settingData\">");
    writeFile(dir + "share.png.tmpQwErTy", "not the store's");
    store()->purge();
    // This first read after the purge loads the store and, with it, clears the stale files. The 7
    // shows that the real file was used and not a cut-off temporary.
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 7);
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir + "share.png.tmpQwErTy")) << "another file's temporary is not ours";
}

TEST_F(EngineTest, AFailedWriteIsReportedToTheCallerAndLoggedOncePerKind) {
    ASSERT_TRUE(store()->setIntegerForKey("settingData", 1));
    const std::string before = readFile(store()->getFilePath());
    harness->clearLog();
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool anyWritten = false;
    // The setter stands to the left of the ||, so it is called in all 198 rounds even if an
    // earlier one succeeded; the other way round, the first success would stop the writes.
    for (int i = 2; i < 200; ++i) anyWritten = store()->setIntegerForKey("settingData", i) || anyWritten;
    const bool flushed = store()->flush();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(anyWritten) << "a setter must say that its value did not reach the file";
    EXPECT_FALSE(flushed);
    // The 198 setters and the flush all failed for the same reason, so together they may log just
    // once.
    EXPECT_EQ(harness->logLines().size(), 1u) << "one line for one kind of failure, not one per write";
    EXPECT_EQ(harness->logCount("cannot write"), 1u);
    EXPECT_EQ(readFile(store()->getFilePath()), before);
    EXPECT_TRUE(strayFiles(harness->writablePath()).empty());

    // Once writing works again, the same value is written: the file is still behind.
    EXPECT_TRUE(store()->setIntegerForKey("settingData", 199));
    store()->purge();
    EXPECT_EQ(store()->getIntegerForKey("settingData", 0), 199);
}

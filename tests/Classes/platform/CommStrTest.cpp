// The common-strings files: the scan of the file format and the lookups by table and position.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineHarness.h"
#include "TestValues.h"
#include "engine/io/FileUtils.h"
#include "platform/CommStr.h"

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Copies each entry into a plain key and text pair, so the result holds nothing of the table or
// the pool and can be compared with ==.
Entries parse(const std::string& text) {
    Entries out;
    {
        // The inner block ends the table's life before the pool is cleared, so no table is left
        // pointing at entries when the pool lets go of them.
        CommStrTable table;
        CommStr::parseEntries(text, table);
        for (const auto& entry : table) out.emplace_back(entry->getKey(), entry->getString());
    }
    // The entries were handed to the autorelease pool, which no frame drains here.
    engine::AutoreleasePool::getInstance().clear();
    return out;
}

struct ScanCase {
    const char* name;
    std::string text;
    Entries expected;
};

// Names the case in test listings (the default prints the object's raw bytes, padding included).
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class CommStrScan : public ::testing::TestWithParam<ScanCase> {};

// Comparing the vectors checks the number of entries, their order, keys and texts at once, so a
// dropped, extra or reordered entry fails the case.
TEST_P(CommStrScan, ReadsEntriesInFileOrder) {
    EXPECT_EQ(parse(GetParam().text), GetParam().expected);
}

// The expected values pin how an entry ends: the text runs to the next semicolon, but its first
// character is taken whatever it is. So "4:;5:x;" gives key 4 the text ";5:x", and a closing "2:;"
// gives ";", while "2:" with nothing after it gives no entry. The byte order mark is a literal of
// its own because a hex escape takes in all hex digits that follow, and would swallow the 1 of the
// first key. The case names become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, CommStrScan,
    ::testing::Values(
        ScanCase{"CrLfLines", "1:Hello;\r\n2:World;\r\n", {{1, "Hello"}, {2, "World"}}},
        ScanCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" "1:Hi;2:there;", {{1, "Hi"}, {2, "there"}}},
        ScanCase{"KeysKeptButNotSorted", "5:A;3:B;", {{5, "A"}, {3, "B"}}},
        ScanCase{"TabAfterColonStaysInText", "1:\tTabbed;", {{1, "\tTabbed"}}},
        ScanCase{"LineBreakAfterColonStaysInText", "1:\r\nNext;", {{1, "\r\nNext"}}},
        ScanCase{"LiteralBackslashRNBetweenEntries", "1:a;\\r\\n2:b;\\r\\n", {{1, "a"}, {2, "b"}}},
        ScanCase{"TabsBetweenEntries", "1:a;\t\t2:b;", {{1, "a"}, {2, "b"}}},
        ScanCase{"PlainLineFeedsAndSpacesBeforeKeys", "1:a;\n 2:b;\n", {{1, "a"}, {2, "b"}}},
        ScanCase{"LineBreakInsideTextKept", "7:two\r\nlines;", {{7, "two\r\nlines"}}},
        ScanCase{"EmptyTextSwallowsTheNextEntry", "4:;5:x;", {{4, ";5:x"}}},
        ScanCase{"EmptyTextAtTheEnd", "1:a;2:;", {{1, "a"}, {2, ";"}}},
        ScanCase{"LastEntryWithoutSemicolon", "1:a;2:tail", {{1, "a"}, {2, "tail"}}},
        ScanCase{"KeyWithoutColonEndsTheScan", "1:a;trailing words", {{1, "a"}}},
        ScanCase{"ColonAtTheVeryEnd", "1:a;2:", {{1, "a"}}},
        ScanCase{"Utf8TextKept", "1:\xE8\x9B\x87;2:caf\xC3\xA9;", {{1, "\xE8\x9B\x87"}, {2, "caf\xC3\xA9"}}},
        ScanCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Each test gets its own writable directory, put in front of the search paths so that the files written
// there are the ones the table reads.
class CommStrFiles : public testsupport::EngineTest {
protected:
    // The base set-up runs first because the harness is used below. The singleton is removed so
    // that the test's first getCommStr() loads from the directory put in front here.
    void SetUp() override {
        EngineTest::SetUp();
        CommStr::removeCommStr();
        engine::FileUtils::getInstance()->addSearchPath(harness->writablePath(), true);
    }
    void TearDown() override {
        CommStr::removeCommStr();
        EngineTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper: after a failed write the test counts as failed, but its
    // body runs on.
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, harness->writablePath() + name));
    }
};

// The second argument picks the table: 0 is setting.ini, 1 is robotname.txt. Positions count from
// 1 in file order and ignore the keys, so position 2 of the robot names is "Ivy" although its key
// is 8. Position 0 gives the first entry, just as 1 does.
TEST_F(CommStrFiles, LooksUpByPositionWithZeroAsFirst) {
    write("setting.ini", "1:Hello;\r\n2:World;\r\n");
    write("robotname.txt", "9:Rex;\r\n8:Ivy;");
    CommStr* texts = CommStr::getCommStr();
    EXPECT_EQ(texts->getStr(2, 0), "World");
    EXPECT_EQ(texts->getStr(0, 0), "Hello");
    EXPECT_EQ(texts->getStr(1, 0), "Hello");
    EXPECT_EQ(texts->getStr(1, 1), "Rex");
    EXPECT_EQ(texts->getStr(2, 1), "Ivy");
    EXPECT_EQ(texts->getStrCount(0), 2);
    EXPECT_EQ(texts->getStrCount(1), 2);
    // "line:" is part of what a failed lookup logs, so its absence shows that position 0 is
    // accepted without an error.
    EXPECT_FALSE(harness->logContains("line:"));
}

TEST_F(CommStrFiles, OutsideTheTableLogsAndGivesEmptyText) {
    write("setting.ini", "1:only;");
    CommStr* texts = CommStr::getCommStr();
    struct Lookup { int n; int table; };
    // The first two lookups miss by position in a table of one entry; the others ask for position
    // 1 of tables that have no entries to give.
    for (Lookup lookup : {Lookup{2, 0}, Lookup{-1, 0}, Lookup{1, 2}, Lookup{1, 11}, Lookup{1, 12}, Lookup{1, -1}}) {
        // Cleared in each round so that the single line expected below belongs to this lookup
        // alone.
        harness->clearLog();
        EXPECT_EQ(texts->getStr(lookup.n, lookup.table), "") << lookup.n << "," << lookup.table;
        auto lines = harness->logLines();
        ASSERT_EQ(lines.size(), 1u) << lookup.n << "," << lookup.table;
        EXPECT_EQ(lines[0].level, engine::LogLine::Level::Error);
        EXPECT_NE(lines[0].text.find("function:getStr line:"), std::string::npos) << lines[0].text;
    }
    EXPECT_EQ(texts->getStrCount(12), 0);
    EXPECT_EQ(texts->getArray(12), nullptr);
    EXPECT_EQ(texts->getArray(-1), nullptr);
    EXPECT_EQ(texts->getArray(5), nullptr);  // a slot nobody filled
}

TEST_F(CommStrFiles, MissingFileGivesEmptyTable) {
    CommStr* texts = CommStr::getCommStr();
    // Passing null makes the object fill its own slot 5. A missing file still leaves an empty
    // table there, unlike a slot that was never initialised, whose getArray() is null.
    texts->InitByType(5, "no-such-file.ini", nullptr);
    ASSERT_NE(texts->getArray(5), nullptr);
    EXPECT_EQ(texts->getStrCount(5), 0);
    // Drops whatever the loading logged, so that the one line counted is the lookup's.
    harness->clearLog();
    EXPECT_EQ(texts->getStr(1, 5), "");
    EXPECT_EQ(harness->logLines().size(), 1u);
}

TEST_F(CommStrFiles, InitByTypeAppendsToAGivenArray) {
    write("extra.txt", "1:a;2:b;");
    CommStr* texts = CommStr::getCommStr();
    CommStrTable mine;
    texts->InitByType(7, "extra.txt", &mine);
    texts->InitByType(7, "extra.txt", &mine);
    // Two loads of two entries make four: the array is neither emptied first nor checked for
    // repeated keys.
    EXPECT_EQ(mine.size(), 4u);
    EXPECT_EQ(texts->getArray(7), nullptr);  // the slot is only made when no array is given
}

TEST_F(CommStrFiles, RemovingTheSingletonReadsTheFilesAgain) {
    write("setting.ini", "1:old;");
    EXPECT_EQ(CommStr::getCommStr()->getStr(1, 0), "old");
    // Changes only the file; the loaded table keeps answering "old" until the singleton is
    // removed.
    write("setting.ini", "1:new;");
    EXPECT_EQ(CommStr::getCommStr()->getStr(1, 0), "old");  // loaded once
    CommStr::removeCommStr();
    EXPECT_EQ(CommStr::getCommStr()->getStr(1, 0), "new");
}

// The shipped files: every interface text the game cites (1..155) and the fifty robot names.
TEST_F(CommStrFiles, ShippedFilesHoldEveryCitedEntry) {
    // This test writes no files of its own, so the search goes past the writable directory to the
    // shipped ones.
    CommStr* texts = CommStr::getCommStr();
    EXPECT_GE(texts->getStrCount(0), testsupport::kCommonTexts);
    EXPECT_EQ(texts->getStrCount(1), 50);
    for (int n = 1; n <= 50; ++n) EXPECT_FALSE(texts->getStr(n, 1).empty()) << n;
}

}  // namespace

namespace {

TEST_F(CommStrFiles, MissingUnreadableOrGarbageFilesAreReportedByName) {
    struct Case {
        const char* name;
        const char* setting;    // content of setting.ini; null: no such file
        const char* robotName;  // content of robotname.txt
        const char* file;       // the file the log line must name
        const char* says;
        int settingEntries;
        int robotEntries;
    };
    // A file that is not valid UTF-8 is refused whole: "2:x;" is well formed, yet the count is 0.
    // Words without a colon only end the scan, so the two robot names before them stay.
    const Case cases[] = {
        {"no setting.ini", nullptr, "1:Rex;", "setting.ini", "not found", 0, 1},
        {"no robotname.txt", "1:Hello;", nullptr, "robotname.txt", "not found", 1, 0},
        {"setting.ini not UTF-8", "1:Hel\xffo;2:x;", "1:Rex;", "setting.ini", "not UTF-8", 0, 1},
        {"robotname.txt with a truncated character", "1:Hello;", "1:R\xE8\x9B;", "robotname.txt", "not UTF-8", 1, 0},
        {"robotname.txt ending in words without a colon", "1:Hello;", "1:Rex;2:Ivy;garbage words", "robotname.txt",
         "no colon", 1, 2},
    };
    const std::string dir = harness->writablePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; the result is ignored because the file may not
        // exist.
        std::remove((dir + "setting.ini").c_str());
        std::remove((dir + "robotname.txt").c_str());
        if (c.setting) write("setting.ini", c.setting);
        if (c.robotName) write("robotname.txt", c.robotName);
        // The shipped files stand behind ours; a missing one must be missing everywhere.
        engine::FileUtils::getInstance()->setSearchPaths({});
        // Files, paths and the removal of the singleton must all be in place before getCommStr(),
        // which does the loading.
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(dir);
        CommStr::removeCommStr();
        harness->clearLog();
        CommStr* texts = CommStr::getCommStr();
        const auto lines = harness->logLines();
        // Exactly one line also means that the intact file of the pair is loaded without
        // complaint.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.file), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.says), std::string::npos) << lines[0].text;
        EXPECT_EQ(texts->getStrCount(CommStr::kSettingTable), c.settingEntries);
        EXPECT_EQ(texts->getStrCount(CommStr::kRobotNameTable), c.robotEntries);
    }
}

TEST_F(CommStrFiles, AFileThatCannotBeReadIsReportedByName) {
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(harness->writablePath());
    write("robotname.txt", "1:Rex;");
    // A directory where the file should be: found, but no text can be read from it.
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(harness->writablePath() + "setting.ini"));
    harness->clearLog();
    // The first load in this test, as SetUp() removed the singleton, so it sees the paths and the
    // directory prepared above.
    CommStr* texts = CommStr::getCommStr();
    EXPECT_EQ(texts->getStrCount(CommStr::kSettingTable), 0);
    EXPECT_EQ(harness->logCount("setting.ini"), 1u);
}

}  // namespace

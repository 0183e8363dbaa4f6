/*
 * Exercises file lookup, writing and directory handling on real files below the harness's
 * temporary writable directory. The lookup test builds a small tree of its own and points the
 * resource root and search paths at it, so the results do not depend on the shipped assets. The
 * other tests compare full directory listings, which shows up any leftover file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EngineHarness.h"
#include "engine/io/FileUtils.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

FileUtils* files() { return FileUtils::getInstance(); }

void put(const std::string& path, const std::string& text) {
    // An output stream does not create missing directories, so the parent path has to exist before
    // the file is opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST_F(EngineTest, SearchPathsAreTriedInOrderBeforeTheResourceRoot) {
    const std::string root = harness->writablePath() + "assets/";
    const std::string update = harness->writablePath() + "1004/";
    put(root + "setting.ini", "shipped");
    put(root + "game/only-shipped.png", "png");
    put(root + "extra/robotname.txt", "from extra");
    put(update + "setting.ini", "updated");
    files()->setDefaultResourceRootPath(root);
    files()->setSearchPaths({"extra"});

    // The "extra" directory is tried first but holds no such file, so the lookup falls through to
    // the root.
    EXPECT_EQ(files()->getStringFromFile("setting.ini"), "shipped");
    EXPECT_EQ(files()->getStringFromFile("robotname.txt"), "from extra") << "relative paths sit under the root";
    // An update's directory goes in front and wins.
    files()->addSearchPath(update, true);
    EXPECT_EQ(files()->fullPathForFilename("setting.ini"), update + "setting.ini");
    EXPECT_EQ(files()->getStringFromFile("setting.ini"), "updated");
    EXPECT_EQ(files()->fullPathForFilename("game/only-shipped.png"), root + "game/only-shipped.png");

    // Starts as true so that the false checked below must have been written by the call.
    bool ok = true;
    EXPECT_TRUE(files()->getDataFromFile("missing.png", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(files()->fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(files()->isFileExist("missing.png"));
    EXPECT_FALSE(files()->isFileExist("game")) << "a directory is not a file";
    EXPECT_TRUE(files()->isFileExist(root + "setting.ini")) << "absolute names are taken as they are";
    EXPECT_EQ(files()->getFileSize("setting.ini"), 7);
}

TEST_F(EngineTest, WritesReplaceWholeFilesAndLeaveNothingBehind) {
    const std::string dir = files()->getWritablePath();
    EXPECT_EQ(dir, harness->writablePath());
    const std::string path = dir + "share.png";
    // The longer text comes first on purpose: if the three bytes were written over it in place
    // without cutting the file, the old tail would show in the read below.
    ASSERT_TRUE(files()->writeStringToFile("first version, longer", path));
    ASSERT_TRUE(files()->writeDataToFile(std::vector<uint8_t>{1, 2, 3}, path));
    bool ok = false;
    EXPECT_EQ(files()->getDataFromFile(path, &ok), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(files()->listFiles(dir), (std::vector<std::string>{"share.png"}));

    EXPECT_FALSE(files()->writeStringToFile("x", dir + "no/such/dir/file.txt"));
    EXPECT_FALSE(files()->writeStringToFile("x", dir)) << "a directory is not a file name";
    EXPECT_TRUE(harness->logContains("cannot create"));
}

TEST_F(EngineTest, DirectoriesAreCreatedAndRemovedWithTheirContents) {
    const std::string dir = harness->writablePath() + "1004/res/game/";
    EXPECT_TRUE(files()->createDirectory(dir));
    EXPECT_TRUE(files()->createDirectory(dir)) << "an existing directory counts as success";
    ASSERT_TRUE(files()->writeStringToFile("x", dir + "a.png"));
    // The listing covers one level only and marks a directory with a trailing slash, so the nested
    // file does not appear.
    EXPECT_EQ(files()->listFiles(harness->writablePath()), (std::vector<std::string>{"1004/"}));
    EXPECT_TRUE(files()->removeDirectory(harness->writablePath() + "1004"));
    EXPECT_FALSE(files()->isDirectoryExist(harness->writablePath() + "1004"));
    // Removing a file that does not exist is reported as false.
    EXPECT_FALSE(files()->removeFile(harness->writablePath() + "gone.txt"));
}

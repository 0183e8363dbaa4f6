// The skin and effect catalogues: parsed once and shared by every snake, read again only for another or a
// rewritten file, and a missing, oversized, malformed or absurdly nested file is logged by name and read as
// absent without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineHarness.h"
#include "engine/io/FileUtils.h"
#include "game/SingleSnake.h"
#include "game/SnakeCatalogue.h"

namespace {

const char* const kSkins =
    R"({"plist": "snake.plist", "skins": [{"id": 0, "head": "h0", "body": ["b0", "b1"], "tail": ["t0", "t1"],)"
    R"( "food": [3, 4]}, "not a skin", {"id": 1, "head": "h1", "food": [5]}]})";
const char* const kEffects =
    R"({"effects": [{"id": 500, "usename": "trail.plist"}, {"id": 500, "usename": "second.plist"}]})";
// Deep enough that a recursive parser would run out of stack long before the end.
constexpr size_t kDepth = 300000;

class SnakeCatalogueTest : public testsupport::EngineTest {
protected:
    // Only our own folder is searched: no catalogue is found unless the test writes it.
    void SetUp() override {
        EngineTest::SetUp();
        dir = harness->writablePath() + "catalogues/";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files->createDirectory(dir + "skin"));
        ASSERT_TRUE(files->createDirectory(dir + "effect"));
        files->setSearchPaths({});
        files->setDefaultResourceRootPath(dir);
        SnakeCatalogue::purge();
    }
    void TearDown() override {
        SnakeCatalogue::purge();
        EngineTest::TearDown();
    }
    void write(const char* name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, dir + name));
    }
    std::string logFor(const char* name, const char* what) const {
        return std::string("catalogue ") + name + " is " + what;
    }

    std::string dir;
};

TEST_F(SnakeCatalogueTest, SkinsAndEffectsAreReadAsTheSnakesAndTheMapUseThem) {
    write(SnakeCatalogue::kSkinFile, kSkins);
    write(SnakeCatalogue::kEffectFile, kEffects);
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    ASSERT_TRUE(catalogue.skinsLoaded());
    ASSERT_TRUE(catalogue.skinsListed());
    EXPECT_EQ(catalogue.plist(), "snake.plist");
    // Every element keeps its position, a non-object too, so that food kinds stay keyed by position.
    ASSERT_EQ(catalogue.skins().size(), 3u);
    EXPECT_FALSE(catalogue.skins()[1].hasId);
    const SnakeCatalogue::Skin* first = catalogue.skinById(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->head, "h0");
    EXPECT_EQ(first->body, (std::vector<std::string>{"b0", "b1"}));
    EXPECT_EQ(first->tail, (std::vector<std::string>{"t0", "t1"}));
    EXPECT_EQ(first->firstFood, 3);
    EXPECT_EQ(first->lastFood, 4);
    const SnakeCatalogue::Skin* second = catalogue.skinById(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->firstFood, 5) << "one kind is both the first and the last";
    EXPECT_EQ(second->lastFood, 5);
    EXPECT_EQ(catalogue.skinById(2), nullptr);
    ASSERT_TRUE(catalogue.effectsLoaded());
    EXPECT_EQ(catalogue.effects().size(), 1u);
    EXPECT_EQ(catalogue.effects().at(500), "trail.plist") << "the first entry for an id wins";
    EXPECT_TRUE(harness->logLines().empty());
}

TEST_F(SnakeCatalogueTest, FilesAreParsedOnceUntilTheyAreRewritten) {
    write(SnakeCatalogue::kSkinFile, kSkins);
    write(SnakeCatalogue::kEffectFile, kEffects);
    const std::string skinPath = dir + SnakeCatalogue::kSkinFile;
    const auto written = std::filesystem::last_write_time(skinPath);
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "h0");

    // Same size, same time stamp: the shared catalogue is what the first read gave.
    std::string other = kSkins;
    other.replace(other.find("\"h0\""), 4, "\"x0\"");
    write(SnakeCatalogue::kSkinFile, other);
    std::filesystem::last_write_time(skinPath, written);
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "h0") << "read again although nothing changed";

    // A rewrite that shows (an update) is picked up.
    std::filesystem::last_write_time(skinPath, written + std::chrono::seconds(1));
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "x0");
    EXPECT_EQ(SnakeCatalogue::shared().effects().at(500), "trail.plist");
}

TEST_F(SnakeCatalogueTest, TheFileReadIsTheOneTheSearchPathsFindNow) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    write(SnakeCatalogue::kEffectFile, kEffects);
    EXPECT_FALSE(SnakeCatalogue::shared().skinsLoaded());

    // A missing catalogue is looked for again at the next use.
    write(SnakeCatalogue::kSkinFile, kSkins);
    ASSERT_TRUE(SnakeCatalogue::shared().skinsLoaded());
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "h0");

    // An update's folder put in front: its catalogue is the one read.
    const std::string update = harness->writablePath() + "update/";
    ASSERT_TRUE(files->createDirectory(update + "skin"));
    std::string updated = kSkins;
    updated.replace(updated.find("\"h0\""), 4, "\"u0\"");
    ASSERT_TRUE(files->writeStringToFile(updated, update + SnakeCatalogue::kSkinFile));
    files->addSearchPath(update, true);
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "u0");

    // That file gone: the shipped one again; every file gone: none, logged.
    ASSERT_TRUE(files->removeFile(update + SnakeCatalogue::kSkinFile));
    ASSERT_TRUE(SnakeCatalogue::shared().skinsLoaded());
    EXPECT_EQ(SnakeCatalogue::shared().skinById(0)->head, "h0");
    ASSERT_TRUE(files->removeFile(dir + SnakeCatalogue::kSkinFile));
    harness->clearLog();
    EXPECT_FALSE(SnakeCatalogue::shared().skinsLoaded());
    EXPECT_EQ(harness->logCount(logFor(SnakeCatalogue::kSkinFile, "missing")), 1u);
    EXPECT_EQ(SnakeCatalogue::shared().effects().at(500), "trail.plist") << "the other catalogue is untouched";
}

TEST_F(SnakeCatalogueTest, EverySnakeTakesItsTablesFromTheOneRead) {
    write(SnakeCatalogue::kSkinFile, kSkins);  // no effect catalogue at all
    for (int skin : {0, 1, 0}) {
        auto* snake = new SingleSnake();
        snake->autorelease();
        engine::Vec2 p(100, 100);
        snake->_initSnake("s", 1, skin, {p, p, p, p, p}, p, 0, 60, 0, engine::Vec2());
        EXPECT_EQ(snake->getHeadFrame(), skin == 0 ? "h0" : "h1");
        EXPECT_EQ(snake->getFrameSheet(), "snake.plist");
        EXPECT_TRUE(snake->getEffectTable().empty());
    }
    EXPECT_EQ(harness->logCount(logFor(SnakeCatalogue::kEffectFile, "missing")), 1u)
        << "logged when it was looked for, not again for every snake";
}

TEST_F(SnakeCatalogueTest, ASnakeUsedAgainHasOnlyItsNewSkinsFrames) {
    write(SnakeCatalogue::kSkinFile, kSkins);
    write(SnakeCatalogue::kEffectFile, kEffects);
    const engine::Vec2 p(100, 100);
    auto* reused = new SingleSnake();
    reused->autorelease();
    // Skin 1 has a head only, skin 2 is not in the catalogue: what skin 0 gave must not stay.
    for (int skin : {0, 1, 0, 2}) {
        SCOPED_TRACE(skin);
        auto* fresh = new SingleSnake();
        fresh->autorelease();
        for (SingleSnake* snake : {reused, fresh}) {
            snake->resetToNew();
            snake->_initSnake("s", 1, skin, {p, p, p, p, p}, p, 0, 60, 0, engine::Vec2());
        }
        EXPECT_EQ(reused->getHeadFrame(), fresh->getHeadFrame());
        EXPECT_EQ(reused->getBodyFrames(), fresh->getBodyFrames());
        EXPECT_EQ(reused->getTailFrames(), fresh->getTailFrames());
        EXPECT_EQ(reused->getFrameSheet(), fresh->getFrameSheet());
        EXPECT_EQ(reused->getEffectTable().size(), fresh->getEffectTable().size());
    }
}

struct BrokenCase {
    const char* label;
    const char* file;        // the catalogue that is broken; the other one is sound
    std::string content;     // written as is; empty: the file is not written at all
    const char* logged;
};

TEST_F(SnakeCatalogueTest, ABrokenCatalogueIsLoggedByNameAndReadsAsAbsent) {
    const BrokenCase cases[] = {
        {"missing skins", SnakeCatalogue::kSkinFile, "", "missing"},
        {"missing effects", SnakeCatalogue::kEffectFile, "", "missing"},
        {"cut short", SnakeCatalogue::kSkinFile, R"({"skins": [{"id": 0)", "malformed"},
        {"not JSON", SnakeCatalogue::kEffectFile, "effects = 500", "malformed"},
        {"an array root", SnakeCatalogue::kSkinFile, "[1, 2]", "malformed: its root is not an object"},
        {"oversized", SnakeCatalogue::kEffectFile,
         "{" + std::string(static_cast<size_t>(SnakeCatalogue::kMaxFileBytes), ' ') + "}", "too large"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.label);
        const bool skinsBroken = std::string(c.file) == SnakeCatalogue::kSkinFile;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->removeFile(dir + SnakeCatalogue::kSkinFile);
        files->removeFile(dir + SnakeCatalogue::kEffectFile);
        write(skinsBroken ? SnakeCatalogue::kEffectFile : SnakeCatalogue::kSkinFile, skinsBroken ? kEffects : kSkins);
        if (!c.content.empty()) write(c.file, c.content);
        harness->clearLog();
        SnakeCatalogue::purge();

        const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
        SnakeCatalogue::shared();
        EXPECT_EQ(harness->logCount(logFor(c.file, c.logged)), 1u) << "once, naming the file";
        EXPECT_EQ(harness->logLines().size(), 1u);
        if (skinsBroken) {
            EXPECT_FALSE(catalogue.skinsLoaded());
            EXPECT_TRUE(catalogue.skins().empty());
            EXPECT_EQ(catalogue.effects().size(), 1u) << "the sound catalogue is still read";
        } else {
            EXPECT_FALSE(catalogue.effectsLoaded());
            EXPECT_TRUE(catalogue.effects().empty());
            EXPECT_EQ(catalogue.skins().size(), 3u) << "the sound catalogue is still read";
        }
    }
}

TEST_F(SnakeCatalogueTest, DeepNestingNeitherCrashesNorHidesTheRest) {
    // Unclosed: an error at the end of the file, found without recursion.
    write(SnakeCatalogue::kSkinFile, std::string(kDepth, '['));
    // Closed: valid JSON; the nested element is simply no effect.
    write(SnakeCatalogue::kEffectFile, R"({"effects": [{"id": 501, "usename": "deep.plist"}, )" +
                                           std::string(kDepth, '[') + std::string(kDepth, ']') + "]}");
    const SnakeCatalogue& catalogue = SnakeCatalogue::shared();
    EXPECT_FALSE(catalogue.skinsLoaded());
    EXPECT_EQ(harness->logCount(logFor(SnakeCatalogue::kSkinFile, "malformed")), 1u);
    ASSERT_TRUE(catalogue.effectsLoaded());
    EXPECT_EQ(catalogue.effects().size(), 1u);
    EXPECT_EQ(catalogue.effects().at(501), "deep.plist");

    // The same depth inside a skin list that is otherwise sound.
    write(SnakeCatalogue::kSkinFile, R"({"plist": "p", "skins": [)" + std::string(kDepth, '[') +
                                         std::string(kDepth, ']') + R"(, {"id": 4, "head": "h4"}]})");
    const SnakeCatalogue& again = SnakeCatalogue::shared();
    ASSERT_TRUE(again.skinsListed());
    ASSERT_EQ(again.skins().size(), 2u);
    ASSERT_NE(again.skinById(4), nullptr);
    EXPECT_EQ(again.skinById(4)->head, "h4");
}

}  // namespace

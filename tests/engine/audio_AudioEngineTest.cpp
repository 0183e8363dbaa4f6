// The audio engine without a sound device: every call succeeds silently, missing files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "TempDir.h"

using namespace engine;

namespace {

class SilentAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        _scratch = std::make_unique<testsupport::TempDir>("audio_test");
        ASSERT_FALSE(_scratch->path().empty());
        _dir = _scratch->path();
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths({_dir});
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("not really audio", _dir + "/killing.ogg"));
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("not really audio", _dir + "/bg0.mp3"));
    }
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setSilent(false);
        setLogSink(nullptr);
        FileUtils::getInstance()->reset();
        _scratch.reset();
    }
    std::unique_ptr<testsupport::TempDir> _scratch;
    std::string _dir;
};

TEST_F(SilentAudioTest, CallsSucceedWithoutADevice) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio->hasDevice());
    EXPECT_TRUE(audio->preloadEffect("killing.ogg"));
    EXPECT_NE(audio->playEffect("killing.ogg"), 0u);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    EXPECT_TRUE(audio->playBackgroundMusic("bg0.mp3", true));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SilentAudioTest, MissingFilesPlayNothing) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio->preloadEffect("music/absent.ogg"));
    EXPECT_EQ(audio->playEffect("music/absent.ogg"), 0u);
    EXPECT_FALSE(audio->playBackgroundMusic("music/absent.mp3"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// An effect's path is looked up once and then remembered, but never past the file or the search paths it
// was found under: a file added later plays, one taken away is missing again (and said to be, on every
// call, as before), and new search paths are searched.
TEST_F(SilentAudioTest, AnEffectsRememberedPathFollowsItsFileAndTheSearchPaths) {
    std::vector<std::string> lines;
    setLogSink([&](const LogLine& line) { lines.push_back(line.text); });
    auto notFound = [&](const std::string& name) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), "audio: " + name + " not found"));
    };
    AudioEngine* audio = AudioEngine::getInstance();
    const std::string other = _dir + "/other";
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(other));
    auto write = [](const std::string& path) {
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("not really audio", path));
    };
    struct Case {
        const char* name;
        bool firstPlays;               // the file is there from the start
        std::function<void()> change;  // between a first play and a second
        bool secondPlays;
    };
    const Case cases[] = {
        {"late.ogg", false, [&] { write(_dir + "/late.ogg"); }, true},
        {"gone.ogg", true, [&] { std::filesystem::remove(_dir + "/gone.ogg"); }, false},
        // Still where it was found, but no longer under the search paths.
        {"moved.ogg", true, [&] { FileUtils::getInstance()->setSearchPaths({other}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileUtils::getInstance()->setSearchPaths({_dir});
        if (c.firstPlays) write(_dir + "/" + c.name);
        lines.clear();
        EXPECT_EQ(audio->playEffect(c.name) != 0u, c.firstPlays);
        EXPECT_EQ(audio->playEffect(std::string(c.name)) != 0u, c.firstPlays) << "by either form of the name";
        EXPECT_EQ(notFound(c.name), c.firstPlays ? 0u : 2u) << "a missing effect is reported on each call";
        c.change();
        lines.clear();
        EXPECT_EQ(audio->playEffect(c.name) != 0u, c.secondPlays);
        EXPECT_EQ(notFound(c.name), c.secondPlays ? 0u : 1u);
    }
}

TEST_F(SilentAudioTest, VolumesAreClampedToTheUnitRange) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsVolume(2.f);
    audio->setBackgroundMusicVolume(-1.f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.f);
}

// A headless host asks for silence itself, so no device is tried even where no driver is named in the
// environment, and the run says so in one line whatever it plays.
TEST_F(SilentAudioTest, TheHostCanAskForSilenceWithoutTheEnvironment) {
    unsetenv("SDL_AUDIODRIVER");
    std::vector<std::string> lines;
    setLogSink([&](const LogLine& line) { lines.push_back(line.text); });
    AudioEngine::setSilent(true);
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio->hasDevice());
    EXPECT_NE(audio->playEffect("killing.ogg"), 0u);
    EXPECT_TRUE(audio->playBackgroundMusic("bg0.mp3"));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "audio: no audio device wanted; sounds are silent");

    // The request belongs to the process: a new engine after end() is silent too.
    AudioEngine::end();
    lines.clear();
    EXPECT_FALSE(AudioEngine::getInstance()->hasDevice());
    EXPECT_EQ(lines, std::vector<std::string>{"audio: no audio device wanted; sounds are silent"});
}

}  // namespace

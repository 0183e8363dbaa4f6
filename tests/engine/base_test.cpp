#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EngineHarness.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

using namespace engine;
using testsupport::EngineTest;

TEST_F(EngineTest, LogLinesArriveWholeWhateverTheirLength) {
    struct Case {
        const char* name;
        std::string text;      // passed through "%s"
        std::string expected;  // what the sink receives
    };
    const std::string longText(5000, 'x');
    const Case cases[] = {
        {"plain", "Director: runWithScene", "Director: runWithScene"},
        {"trailing line ends are the sink's", "loaded 3 files\n\n", "loaded 3 files"},
        {"inner line ends stay", "first\nsecond", "first\nsecond"},
        {"empty", "", ""},
        // Lines at and past the size of the formatting buffer take the long path.
        {"511 bytes", std::string(511, 'a'), std::string(511, 'a')},
        {"512 bytes", std::string(512, 'b'), std::string(512, 'b')},
        {"5000 bytes", longText + "\n", longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness->clearLog();
        log("%s", c.text.c_str());
        std::vector<LogLine> lines = harness->logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.expected);
        EXPECT_EQ(lines[0].level, LogLine::Level::None);
        EXPECT_EQ(formatLogLine(lines[0]), c.expected) << "plain lines carry no level and no tag";
    }

    harness->clearLog();
    logInfo("NativeBridge", "%s mothod not found!", "getImsi");
    logError("NativeBridge", "%d of %d", 2, 3);
    std::vector<LogLine> lines = harness->logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(formatLogLine(lines[0]), "I/NativeBridge: getImsi mothod not found!");
    EXPECT_EQ(formatLogLine(lines[1]), "E/NativeBridge: 2 of 3");
}

TEST_F(EngineTest, LinesFromSeveralThreadsNeverMix) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string body(700, static_cast<char>('a' + t));  // longer than the formatting buffer
            for (int i = 0; i < kLines; ++i) log("%d:%d:%s", t, i, body.c_str());
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<LogLine> lines = harness->logLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> seen;
    for (const LogLine& line : lines) {
        int t = line.text[0] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        const std::string body(700, static_cast<char>('a' + t));
        size_t second = line.text.find(':', 2);
        ASSERT_NE(second, std::string::npos) << line.text;
        EXPECT_EQ(line.text.substr(second + 1), body);
        seen.insert(line.text.substr(0, second));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines)) << "every line arrived exactly once";
}

TEST_F(EngineTest, TheManualClockMovesOnlyWhenAdvanced) {
    // The harness runs on the manual clock from its fixed start.
    EXPECT_TRUE(Clock::isManual());
    EXPECT_EQ(Clock::nowUs(), Clock::kDefaultManualStartUs);

    Clock::setManual(1700000123LL * 1000000LL + 999999);
    EXPECT_EQ(Clock::timeOfDay().seconds, 1700000123LL);
    EXPECT_EQ(Clock::timeOfDay().microseconds, 999999) << "the microseconds field the game seeds from";
    Clock::advanceUs(1);
    EXPECT_EQ(Clock::timeOfDay().seconds, 1700000124LL);
    EXPECT_EQ(Clock::timeOfDay().microseconds, 0);

    // Frames of a sixtieth of a second are rounded to whole microseconds, each on its own.
    int64_t before = Clock::nowUs();
    for (int i = 0; i < 60; ++i) Clock::advanceSeconds(1.0 / 60.0);
    EXPECT_EQ(Clock::nowUs() - before, 60 * 16667);
    EXPECT_EQ(Clock::nowMs(), Clock::nowUs() / 1000);

    // A frame stepped by the harness moves the clock by the frame exactly.
    before = Clock::nowUs();
    harness->step(64);
    EXPECT_EQ(Clock::nowUs() - before, 1000000);

    // The real clock never goes back and does not follow manual advances.
    Clock::useReal();
    EXPECT_FALSE(Clock::isManual());
    int64_t a = Clock::nowUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int64_t b = Clock::nowUs();
    EXPECT_GE(b - a, 2000);
    Clock::advanceSeconds(100.0);
    EXPECT_LT(Clock::nowUs() - b, 50 * 1000000LL);
    EXPECT_GT(Clock::timeOfDay().seconds, 1600000000LL) << "the real time of day is the wall's";
    Clock::setManual();
}

TEST(EngineRandom, IsTheStandardMersenneTwister) {
    // The reference outputs of the 32-bit Mersenne Twister: the first draw after seeding with 5489, and
    // the ten-thousandth.
    Random fresh;
    EXPECT_EQ(fresh.next(), 3499211612u);
    Random counted(5489u);
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = counted.next();
    EXPECT_EQ(value, 4123659995u);

    // Reseeding starts the same sequence again; another seed gives another one.
    Random a(1234u), b(1);
    b.seed(1234u);
    std::vector<uint32_t> first, second;
    for (int i = 0; i < 16; ++i) {
        first.push_back(a.next());
        second.push_back(b.next());
    }
    EXPECT_EQ(first, second);
    b.seed(1235u);
    EXPECT_NE(b.next(), first[0]);
}

TEST(EngineRandom, RangesHoldTheirEnds) {
    Random random(7u);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 20000; ++i) {
        int n = random.integer(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 2);
        sawLo = sawLo || n == -2;
        sawHi = sawHi || n == 2;
        double r = random.real(0.5, 1.5);
        ASSERT_GE(r, 0.5);
        ASSERT_LT(r, 1.5);
        float f = random.realf(-1.f, 0.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LT(f, 0.f);
    }
    EXPECT_TRUE(sawLo && sawHi) << "integer ranges include both ends";
}

TEST_F(EngineTest, EveryHarnessStartsTheSharedGeneratorAfresh) {
    uint32_t first = Random::shared().next();
    Random::shared().next();
    harness.reset();
    harness = std::make_unique<testsupport::EngineHarness>();
    EXPECT_EQ(Random::shared().next(), first);
}

namespace {

// Says when it is destroyed, and may hand another object to the pool as it goes.
class Pooled : public Ref {
public:
    Pooled(bool* destroyed, Ref* handsOn = nullptr) : _destroyed(destroyed), _handsOn(handsOn) {}
    ~Pooled() override {
        *_destroyed = true;
        if (_handsOn) _handsOn->autorelease();
    }

private:
    bool* _destroyed;
    Ref* _handsOn;
};

}  // namespace

TEST(AutoreleasePoolTest, TheCreatorsReferenceGoesAtTheEndOfTheFrame) {
    AutoreleasePool& pool = AutoreleasePool::getInstance();
    pool.clear();
    bool keptDestroyed = false, droppedDestroyed = false, laterDestroyed = false, firstDestroyed = false;
    auto* kept = new Pooled(&keptDestroyed);
    kept->autorelease();
    kept->retain();  // a parent took it
    (new Pooled(&droppedDestroyed))->autorelease();
    // Releasing the first hands the second to the pool: it waits for the next frame.
    auto* later = new Pooled(&laterDestroyed);
    (new Pooled(&firstDestroyed, later))->autorelease();
    EXPECT_TRUE(pool.contains(kept));

    pool.clear();
    EXPECT_FALSE(keptDestroyed);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_TRUE(droppedDestroyed);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(laterDestroyed);
    EXPECT_EQ(pool.size(), 1u);

    pool.clear();
    EXPECT_TRUE(laterDestroyed);
    EXPECT_EQ(pool.size(), 0u);
    // The pool works on after being emptied.
    bool againDestroyed = false;
    (new Pooled(&againDestroyed))->autorelease();
    pool.clear();
    EXPECT_TRUE(againDestroyed);
    kept->release();
    EXPECT_TRUE(keptDestroyed);
}

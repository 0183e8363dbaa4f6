// Particle systems from plist files: position types, repeatable randomness, duration and self-removal,
// and refusal of bad files.
#include "render_support.h"

#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/ParticleFileCache.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// Builds the particle file the tests start from. The variances, gravity and source position are
// zero and both colours are white, so a system made from it is predictable: at speed 0 every
// particle stays where it was born. Tests that need something else replace pieces of the returned
// text, so changing a key or a fixed value here can break their searches.
std::string particlePlist(double duration, double life, double rate, int positionType, double speed = 0) {
    // std::to_string writes a double with six decimals, so 50 becomes "50.000000". Later tests
    // search for exactly that form, such as `<real>50.000000</real>`, and another number format
    // would leave them without a match.
    auto real = [](const char* key, double v) { return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>"; };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" +
           real("maxParticles", 50) + real("duration", duration) + "<key>emitterType</key><integer>0</integer>" +
           real("angle", 90) + real("angleVariance", 0) + real("speed", speed) + real("speedVariance", 0) +
           real("particleLifespan", life) + real("particleLifespanVariance", 0) + real("gravityx", 0) +
           real("gravityy", 0) + real("sourcePositionx", 0) + real("sourcePositiony", 0) +
           real("sourcePositionVariancex", 0) + real("sourcePositionVariancey", 0) + real("startParticleSize", 6) +
           real("startParticleSizeVariance", 0) + real("finishParticleSize", -1) + real("startColorRed", 1) +
           real("startColorGreen", 1) + real("startColorBlue", 1) + real("startColorAlpha", 1) +
           real("finishColorRed", 1) + real("finishColorGreen", 1) + real("finishColorBlue", 1) +
           real("finishColorAlpha", 1) + "<key>blendFuncSource</key><integer>770</integer>"
           "<key>blendFuncDestination</key><integer>771</integer>" + real("emissionRate", rate) +
           "<key>positionType</key><integer>" + std::to_string(positionType) + "</integer>"
           "<key>textureFileName</key><string>spark.png</string></dict></plist>";
}

// Fixture that puts the picture named by every generated plist in place before each test and
// offers a ready-made emitter on a moving parent.
class ParticleTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Opaque white, like the colours in the plist, so a drawn particle is bright in the red
        // channel, which the pixel counts below test for.
        writePicture("spark.png", 4, 4, [](int, int) { return Color4B(255, 255, 255, 255); });
    }
    // A head node carrying an emitter at its centre, as effects ride on a snake's head.
    ParticleSystem* emitterOnHead(const std::string& file, Node*& head) {
        // `head` is handed out through the reference and attached to the scene, so a test can move
        // it afterwards without holding a reference of its own.
        head = Node::create();
        head->setPosition(50, 60);
        _scene->addChild(head);
        ParticleSystem* system = ParticleSystem::create(file);
        EXPECT_NE(system, nullptr);
        // ASSERT macros only work in functions returning void, so a failed load is reported by the
        // EXPECT and passed on as null. Callers must check the result before using it.
        if (!system) return nullptr;
        system->setPosition(0, 0);
        // A fixed seed, set before the first frame, keeps every run of a test the same.
        system->setRandomSeed(7);
        head->addChild(system);
        return system;
    }
};

TEST_F(ParticleTest, FileValuesAreRead) {
    writeFile("sparks.plist", particlePlist(-1, 2.5, 20, 1, 30));
    ParticleSystem* system = ParticleSystem::create("sparks.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(system->getLife(), 2.5f);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.f);
    EXPECT_FLOAT_EQ(system->getSpeed(), 30.f);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::RELATIVE);
    EXPECT_NE(system->getTexture(), nullptr) << "texture found beside the plist";
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << "straight-alpha factors mapped to premultiplied";
}

TEST_F(ParticleTest, RelativeParticlesFollowTheParentAndFreeOnesStayInTheWorld) {
    // `expectedShift` is the x that each particle reports, measured from the emitter, after the
    // head has moved from 50 to 90. A free particle stays at world x 50, so it reports 50 - 90 =
    // -40; with types 1 and 2 it moves along and reports 0.
    struct Case { int positionType; float expectedShift; };
    const Case cases[] = {{1, 0.f}, {0, -40.f}, {2, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionType);
        // Drops the head and emitter of the case before, so that only one system is in the scene.
        _scene->removeAllChildren();
        writeFile("sparks.plist", particlePlist(-1, 10, 10, c.positionType));
        Node* head = nullptr;
        ParticleSystem* system = emitterOnHead("sparks.plist", head);
        ASSERT_NE(system, nullptr);
        // One second at 10 particles a second, with a life of 10 s: several are born and none dies
        // before the check.
        drawFrame(0.5f);
        drawFrame(0.5f);
        // Without this guard the loop over the positions could pass by having nothing to look at.
        ASSERT_GT(system->getParticleCount(), 3);
        head->setPosition(90, 60);  // the head moves 40 to the right
        // A frame of no length: the head's move is taken in, but no time passes in which a new
        // particle could be born at the new place. Such a particle would report 0 and spoil the
        // -40 expected of free ones.
        drawFrame(0.f);
        for (const Vec2& p : system->particlePositions()) EXPECT_NEAR(p.x, c.expectedShift, 0.01f);
    }
}

TEST_F(ParticleTest, RelativeParticlesAreDrawnWithTheMovingHead) {
    writeFile("sparks.plist", particlePlist(-1, 10, 10, 1));
    Node* head = nullptr;
    ParticleSystem* system = emitterOnHead("sparks.plist", head);
    ASSERT_NE(system, nullptr);
    drawFrame(0.5f);
    drawFrame(0.5f);
    head->setPosition(150, 60);
    drawFrame(0.f);
    auto lit = [](const Color4B& p) { return p.r > 200; };
    // At speed 0 the particles lie on top of each other as one 6 x 6 square, 36 pixels at most.
    // Asking for more than 20 of them leaves room for soft edges.
    EXPECT_GT(count(145, 55, 155, 65, lit), 20) << "particles ride on the head";
    // The searched box is 20 x 20 around the old head position (50, 60), wider than a particle, so
    // a remnant slightly out of place would be found too.
    EXPECT_EQ(count(40, 50, 60, 70, lit), 0) << "none left where it was";
    EXPECT_EQ(Director::getInstance()->getDrawList().batches().size(), 1u) << "one batch for the whole system";
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticles) {
    // With speed 40 and the angle fixed at 90 the particles would all leave along one line,
    // whatever the seed. The replacement below covers the 38 characters up to the end of the
    // number and leaves the closing tag in place.
    std::string text = particlePlist(-1, 3, 30, 2, 40);
    // Variance makes the randomness visible.
    text.replace(text.find("<key>angleVariance</key><real>0.000000"), 38, "<key>angleVariance</key><real>180.000");
    writeFile("sparks.plist", text);
    std::vector<Vec2> runs[2];
    for (auto& run : runs) {
        ParticleSystem* system = ParticleSystem::create("sparks.plist");
        ASSERT_NE(system, nullptr);
        // The seed must be set before the first update, because particles take their random values
        // as they are born.
        system->setRandomSeed(99);
        // Thirty steps of 1/30 s make one second, driven directly without a scene or a frame. With
        // a life of 3 s no particle has died by the end.
        for (int i = 0; i < 30; ++i) system->update(1.f / 30.f);
        run = system->particlePositions();
    }
    ASSERT_FALSE(runs[0].empty());
    // Equal sizes are required before the loop below indexes both runs with one counter.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    bool spread = false;
    for (size_t i = 0; i < runs[0].size(); ++i) {
        // Compared without a tolerance: the same seed and the same steps must repeat the same
        // arithmetic.
        EXPECT_EQ(runs[0][i], runs[1][i]);
        // Had the variance not been applied, x would stay near 0 in both runs and their equality
        // would prove nothing about the seed.
        spread = spread || std::fabs(runs[0][i].x) > 1.f;
    }
    EXPECT_TRUE(spread) << "the angles really vary";
}

// Radius mode: a particle circles the emitter, turning by rotatePerSecond, while its distance runs from
// maxRadius at birth to minRadius at the end of its life (a minRadius of -1 keeps the distance).
TEST_F(ParticleTest, RadiusModeParticlesCircleTheEmitterAndCloseIn) {
    // With a constant radius of 40 the particle starts at (40, 0), has turned 90° to (0, 40) after
    // one second and 180° to (-40, 0) after two. When closing in, the directions are the same but
    // the distances are 30 and 20.
    struct Case {
        const char* what;
        double minRadius, life;
        Vec2 afterOne, afterTwo;  // the particle from the emitter, 1 s and 2 s after the first frame began
    };
    // One particle, born at angle 180° (the emitter's right, (r, 0)), turning 90° a second.
    const Case cases[] = {
        {"constant radius", -1, 100, Vec2(0, 40), Vec2(-40, 0)},
        {"closing in", 0, 4, Vec2(0, 30), Vec2(-20, 0)},  // 40 to 0 over 4 s: 10 a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _scene->removeAllChildren();
        // The rate of 10 would soon give more particles, but `maxParticles` is cut to 1 below. The
        // first one outlives the two seconds tested (its life is 100 s or 4 s), so its place is
        // never free for another.
        std::string text = particlePlist(-1, c.life, 10, 2);
        auto set = [&](const std::string& from, const std::string& to) {
            size_t at = text.find(from);
            // A failed ASSERT here leaves only the lambda. The test goes on with the text
            // unchanged, so this message is the one to read first when later checks fail as well.
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        auto real = [](const char* key, double v) { return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>"; };
        set("<key>maxParticles</key><real>50.000000</real>", real("maxParticles", 1));
        set("<key>angle</key><real>90.000000</real>", real("angle", 180));
        set("<key>emitterType</key><integer>0</integer>",
            "<key>emitterType</key><integer>1</integer>" + real("maxRadius", 40) + real("maxRadiusVariance", 0) +
                real("minRadius", c.minRadius) + real("minRadiusVariance", 0) + real("rotatePerSecond", 90) +
                real("rotatePerSecondVariance", 0));
        writeFile("ring.plist", text);
        Node* head = nullptr;
        ParticleSystem* system = emitterOnHead("ring.plist", head);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);

        // Checks the reported position and the drawn pixels together. The head stands at (50, 60),
        // so an offset of (0, 40) must appear as a square centred at (50, 100).
        auto expectParticleAt = [&](const Vec2& expected) {
            std::vector<Vec2> positions = system->particlePositions();
            ASSERT_EQ(positions.size(), 1u);
            EXPECT_NEAR(positions[0].x, expected.x, 0.01f);
            EXPECT_NEAR(positions[0].y, expected.y, 0.01f);
            // Drawn there: a 6 x 6 square around the head's point plus the offset, and nothing elsewhere.
            int cx = 50 + static_cast<int>(std::lround(expected.x)), cy = 60 + static_cast<int>(std::lround(expected.y));
            auto lit = [](const Color4B& p) { return p.r > 100; };
            // The box holds 6 x 6 = 36 pixels and all must be lit. The same count over the whole
            // picture then means that nothing is lit outside the box.
            EXPECT_EQ(count(cx - 3, cy - 3, cx + 3, cy + 3, lit), 36);
            EXPECT_EQ(count(0, 0, kWidth, kHeight, lit), 36);
        };
        drawFrame(0.2f);  // born, then turned 18°
        // Brings the time to exactly 1 s: 18° + 72° = 90°.
        drawFrame(0.8f);
        expectParticleAt(c.afterOne);
        drawFrame(1.f);
        expectParticleAt(c.afterTwo);
    }
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfWhenAsked) {
    // Emission lasts 0.3 s and a particle lives 0.2 s, so the last ones are gone about 0.5 s after
    // the start.
    writeFile("burst.plist", particlePlist(0.3, 0.2, 50, 0));
    Node* head = nullptr;
    ParticleSystem* system = emitterOnHead("burst.plist", head);
    ASSERT_NE(system, nullptr);
    system->setAutoRemoveOnFinish(true);
    drawFrame(0.1f);
    drawFrame(0.1f);
    // At 0.2 s the system is still emitting. This shows that it really ran, so the empty head
    // below is the result of finishing and not of a system that never started.
    EXPECT_GT(system->getParticleCount(), 0);
    // Runs on to 1.2 s, well past the end. From here on the test asks the head and not `system`,
    // whose last reference may have gone with the removal.
    for (int i = 0; i < 10; ++i) drawFrame(0.1f);
    EXPECT_EQ(head->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, BadFilesGiveNoSystem) {
    // Each file fails differently: this one breaks off after a key, the next is well formed but
    // holds no values, the third has a negative particle count despite its name, and
    // `absent.plist` is never written.
    writeFile("broken.plist", "<plist><dict><key>maxParticles</key>");
    writeFile("empty.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict></dict></plist>");
    writeFile("huge.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><integer>-5</integer></dict></plist>");
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("empty.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("huge.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("absent.plist"), nullptr);
}

TEST_F(ParticleTest, ValuesThatAreNotFiniteOrOutOfRangeRefuseTheFile) {
    const std::string good = particlePlist(-1, 2.5, 20, 1, 30);
    // Returns a copy of the good text with one value exchanged, so each case differs from a
    // loadable file in a single place. If `from` is missing, the text comes back unchanged, since
    // std::string::replace throws for a position past the end.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        const char* logged;  // what the log line must also name
    };
    // Values that can be read but not used must be logged with their key: 1e300, for instance, is
    // a finite double but exceeds the largest float, about 3.4e38. A nan or inf inside a `real`
    // element is expected to be reported as not a finite number instead.
    const Case cases[] = {
        {"maxParticles nan", replaced("<key>maxParticles</key><real>50.000000</real>",
                                      "<key>maxParticles</key><string>nan</string>"), "maxParticles"},
        {"maxParticles 1e11", replaced("<key>maxParticles</key><real>50.000000</real>",
                                       "<key>maxParticles</key><real>1e11</real>"), "maxParticles"},
        {"startParticleSize 1e10", replaced("<key>startParticleSize</key><real>6.000000</real>",
                                            "<key>startParticleSize</key><real>1e10</real>"), "startParticleSize"},
        {"finishParticleSize -1e9", replaced("<key>finishParticleSize</key><real>-1.000000</real>",
                                             "<key>finishParticleSize</key><real>-1e9</real>"), "finishParticleSize"},
        {"speed as the text nan", replaced("<key>speed</key><real>30.000000</real>",
                                           "<key>speed</key><string>-nan</string>"), "speed"},
        {"gravity beyond a float", replaced("<key>gravityx</key><real>0.000000</real>",
                                            "<key>gravityx</key><real>1e300</real>"), "gravityx"},
        {"a real that is nan", replaced("<key>angle</key><real>90.000000</real>", "<key>angle</key><real>nan</real>"),
         "not a finite number"},
        {"an infinite emission rate", replaced("<key>emissionRate</key><real>20.000000</real>",
                                               "<key>emissionRate</key><real>inf</real>"), "not a finite number"},
    };
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const engine::LogLine& line) { lines.push_back(line.text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the size check below counts the lines of this one file
        // only.
        lines.clear();
        writeFile("odd.plist", c.text);
        EXPECT_EQ(ParticleSystem::create("odd.plist"), nullptr);
        // Exactly one line for each refusal; the ASSERT also protects the `lines[0]` that follows.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("odd.plist"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
    engine::setLogSink(nullptr);
    writeFile("fine.plist", good);
    EXPECT_NE(ParticleSystem::create("fine.plist"), nullptr) << "the unchanged file still loads";
}

TEST_F(ParticleTest, AFileIsParsedOnceAndAgainWhenItChanges) {
    ParticleFileCache& cache = ParticleFileCache::getInstance();
    writeFile("trail.plist", particlePlist(-1, 2.5, 20, 1, 30));
    // The cache is shared by the whole process and its counter may already stand above zero from
    // earlier tests, so only differences from this value are compared.
    const uint64_t before = cache.parseCount();
    for (int i = 0; i < 5; ++i) {
        ParticleSystem* system = ParticleSystem::create("trail.plist");
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getSpeed(), 30.f);
    }
    EXPECT_EQ(cache.parseCount(), before + 1) << "five systems, one parse";

    // Rewritten at once with other values of the same length (a resource update): the new text counts.
    writeFile("trail.plist", particlePlist(-1, 2.5, 20, 1, 45));
    ParticleSystem* changed = ParticleSystem::create("trail.plist");
    ASSERT_NE(changed, nullptr);
    EXPECT_FLOAT_EQ(changed->getSpeed(), 45.f);
    EXPECT_EQ(cache.parseCount(), before + 2);

    // A broken rewrite is refused, each time with its log line, and without another parse.
    size_t refusals = 0;
    // Adds 1 for each line with the phrase, as true converts to 1, and ignores other log lines.
    setLogSink([&](const LogLine& line) { refusals += line.text.find("is not a particle file") != std::string::npos; });
    writeFile("trail.plist", "<plist><dict>");
    EXPECT_EQ(ParticleSystem::create("trail.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("trail.plist"), nullptr);
    setLogSink(nullptr);
    // The two refused creations share one parse: the failure is remembered for this text just as a
    // success is.
    EXPECT_EQ(cache.parseCount(), before + 3);
    EXPECT_EQ(refusals, 2u);

    ASSERT_TRUE(std::filesystem::remove(_dir + "/trail.plist"));
    EXPECT_EQ(ParticleSystem::create("trail.plist"), nullptr) << "a file gone is gone, whatever was kept";
}

}  // namespace

namespace {

// A match prepares the systems of its effects before its frames: the file is parsed then, the prepared
// ones are handed out as the file says, and more than were prepared still come, made as before.
TEST_F(ParticleTest, APreparedFileHandsOutItsSystemsAndStillMakesMore) {
    ParticleFileCache& cache = ParticleFileCache::getInstance();
    writeFile("glow.plist", particlePlist(-1, 2.5, 20, 1, 30));
    const uint64_t before = cache.parseCount();
    // More than a file keeps unprepared, so that keeping them all shows the preparation.
    constexpr size_t kPrepared = 70;
    ASSERT_TRUE(ParticleSystem::prepare("glow.plist", kPrepared));
    EXPECT_EQ(cache.parseCount(), before + 1) << "read and parsed ahead";

    // Holding a reference to each system keeps it in use, so none can return to the cache and be
    // handed out a second time within the loop.
    std::vector<RefPtr<ParticleSystem>> held;
    for (size_t i = 0; i < kPrepared; ++i) {
        ParticleSystem* system = ParticleSystem::create("glow.plist");
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->isKeptForReuse()) << "system " << i;
        EXPECT_EQ(system->getParent(), nullptr);
        EXPECT_FLOAT_EQ(system->getSpeed(), 30.f);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.f);
        for (const RefPtr<ParticleSystem>& earlier : held) ASSERT_NE(earlier.get(), system) << "each one once";
        held.emplace_back(system);
    }
    EXPECT_EQ(cache.parseCount(), before + 1);

    // Past the prepared number: a new system that works, and is not kept.
    ParticleSystem* extra = ParticleSystem::create("glow.plist");
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->isKeptForReuse());
    Node* head = Node::create();
    head->setPosition(50, 60);
    _scene->addChild(head);
    head->addChild(extra);
    head->addChild(held.front().get());
    // Half a second at 20 particles a second is about ten births for each of the two systems.
    drawFrame(0.5f);
    EXPECT_GT(extra->getParticleCount(), 0);
    EXPECT_GT(held.front()->getParticleCount(), 0) << "a prepared system emits as a new one does";

    EXPECT_FALSE(ParticleSystem::prepare("absent.plist", 2));
}

TEST_F(ParticleTest, ASystemLetGoIsMadeAgainAsTheFileSaysInTheSameStorage) {
    writeFile("glow.plist", particlePlist(-1, 2.5, 20, 1, 30));
    ParticleSystem* first = ParticleSystem::create("glow.plist");
    ASSERT_NE(first, nullptr);
    // Everything a user may change on an effect, and particles alive.
    first->setScale(3.f);
    first->setTag(9);
    first->setRotation(45.f);
    first->setVisible(false);
    first->setEmissionRate(99.f);
    first->setPositionType(ParticleSystem::PositionType::FREE);
    first->setPosition(Vec2(5, 5));
    _scene->addChild(first);
    drawFrame(0.5f);
    ASSERT_GT(first->getParticleCount(), 0);

    // Held elsewhere: a second system is a different one.
    first->retain();
    ParticleSystem* second = ParticleSystem::create("glow.plist");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The extra reference taken above keeps `first` valid through its removal from the scene and
    // is given back only afterwards. The empty frame then drops the pool's references, and only
    // after that are the systems free to be made again.
    first->removeFromParentAndCleanup(true);
    first->release();
    drawFrame(0.f);  // the frame's pool lets go of both

    ParticleSystem* again = ParticleSystem::create("glow.plist");
    ASSERT_NE(again, nullptr);
    // Both systems were let go, and which of them comes back first is left open.
    EXPECT_TRUE(again == first || again == second) << "a kept system is made again";
    EXPECT_EQ(again->getParent(), nullptr);
    // The checks from here on undo the changes made to `first`: emission rate and position type
    // must be the file's again (20 and not 99, relative and not free), while scale, tag, rotation
    // and visibility return to a new node's defaults.
    EXPECT_EQ(again->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(again->getScale(), 1.f);
    EXPECT_EQ(again->getTag(), Node::kInvalidTag);
    EXPECT_FLOAT_EQ(again->getRotation(), 0.f);
    EXPECT_TRUE(again->isVisible());
    EXPECT_FLOAT_EQ(again->getEmissionRate(), 20.f);
    EXPECT_FLOAT_EQ(again->getSpeed(), 30.f);
    EXPECT_EQ(again->getPositionType(), ParticleSystem::PositionType::RELATIVE);
    EXPECT_EQ(again->getPosition(), Vec2(0, 0));
    EXPECT_NE(again->getTexture(), nullptr);

    // And it runs as a new one would.
    _scene->addChild(again);
    drawFrame(0.5f);
    EXPECT_GT(again->getParticleCount(), 0);
}

}  // namespace

// The keyboard bindings of a match, through the whole event path: a key goes in as the backend reports it
// (the Director's input queue), the bindings turn it into touches, and the control layer and the world read
// those as they read fingers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "EngineHarness.h"
#include "KeyboardControls.h"
#include "MatchFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/ControlBt.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace {

using engine::KeyCode;
using engine::Vec2;

constexpr float kPi = 3.14159265358979f;

// Tests queue keys through the harness, step frames, and then read the result from the control
// layer: getradian() for the heading, getSpeed() for the boost, and the knob's place for whether a
// finger is on the joystick.
class KeyboardControlsTest : public desktoptest::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Built when the harness is up but no match has started, so the bindings have to find the
        // controls of whichever match comes on screen later.
        keys = std::make_unique<desktop::KeyboardControls>();
    }
    void TearDown() override {
        // Dropped here and not left to the fixture's destructor, which runs only after the base
        // TearDown() has taken the engine down.
        keys.reset();
        MatchTest::TearDown();
    }

    // A match with the joystick on the left (0) or the right (1).
    void startWithSide(int settings = 0) {
        // Stored before the match is created, so that the new control layer can be laid out for
        // this side.
        engine::KeyValueStore::getInstance()->setIntegerForKey("settingData", settings);
        ASSERT_NE(MatchTest::startMatch(SinglePlayScene::kSingleEndless), nullptr);
        // The bindings must have found the same layer the fixture holds; otherwise the keys would
        // drive one set of controls and the checks read another.
        ASSERT_EQ(desktop::KeyboardControls::controlsOnScreen(), control);
    }
    // The key is handled on one frame; the touch it makes reaches the controls on the next.
    void press(KeyCode key) {
        harness->queueKey(key, true);
        harness->step(2);
    }
    void release(KeyCode key) {
        harness->queueKey(key, false);
        harness->step(2);
    }
    static float angleDistance(float a, float b) {
        // The remainder brings the difference into the range from -pi to pi, so headings on both
        // sides of the wrap count as close: pi and -pi are 0 apart, not 2 * pi.
        return std::fabs(std::remainder(a - b, 2 * kPi));
    }

    std::unique_ptr<desktop::KeyboardControls> keys;
};

TEST_F(KeyboardControlsTest, ArrowsAndLettersSteerTheJoystickTowardTheirDirection) {
    struct Case {
        const char* name;
        std::vector<KeyCode> held;
        float angle;
    };
    // Angles are in radians, counter-clockwise from due right with y up. Held directions add up as
    // vectors: W and A give (-1, 1), so 3 * pi / 4, while left, up and right leave (0, 1), so pi /
    // 2.
    const Case cases[] = {
        {"right arrow", {KeyCode::Right}, 0.f},
        {"up arrow", {KeyCode::Up}, kPi / 2},
        {"left arrow", {KeyCode::Left}, kPi},
        {"down arrow", {KeyCode::Down}, -kPi / 2},
        {"D", {KeyCode::D}, 0.f},
        {"W", {KeyCode::W}, kPi / 2},
        {"A", {KeyCode::A}, kPi},
        {"S", {KeyCode::S}, -kPi / 2},
        {"up and right", {KeyCode::Up, KeyCode::Right}, kPi / 4},
        {"W and A", {KeyCode::W, KeyCode::A}, 3 * kPi / 4},
        {"down arrow and D", {KeyCode::Down, KeyCode::D}, -kPi / 4},
        {"left, up and right: the sides cancel", {KeyCode::Left, KeyCode::Up, KeyCode::Right}, kPi / 2},
    };
    // Each side gets a new match, but its cases share that match, so a case has to end with its
    // keys up or the next one would start with a direction already held.
    for (int side : {0, 1}) {
        startWithSide(side);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side ? ", joystick on the right" : ""));
            // Start from the opposite heading, so that a key that does nothing shows.
            control->setdir(-std::cos(c.angle), -std::sin(c.angle));
            // The keys go down one after the other, so the heading passes through steps that are
            // not checked: Left gives pi, adding Up gives 3 * pi / 4, and adding Right ends at pi
            // / 2.
            for (KeyCode key : c.held) press(key);
            EXPECT_LT(angleDistance(control->getradian(), c.angle), 1e-4f) << control->getradian();
            const Vec2 knob = control->getKnob()->getPosition() - control->getJoystick()->getPosition();
            EXPECT_GT(knob.length(), control->getJoystickRadius() / 2) << "the knob is held out";
            // All let go on the same frame.
            for (KeyCode key : c.held) harness->queueKey(key, false);
            // Releases on separate frames would steer once more on the way: W let go before A
            // leaves A alone for a moment, and the heading would end at pi instead of 3 * pi / 4.
            harness->step(2);
            EXPECT_EQ(control->getKnob()->getPosition(), control->getJoystick()->getPosition())
                << "released: the knob springs back";
            EXPECT_LT(angleDistance(control->getradian(), c.angle), 1e-4f) << "and the snake keeps its heading";
        }
    }
}

TEST_F(KeyboardControlsTest, AnArrowAndItsLetterAreOneDirectionAndOppositeKeysCancel) {
    startWithSide();
    press(KeyCode::Up);
    press(KeyCode::W);
    // Two keys hold the same direction here, so the bindings must track keys and not directions:
    // one shared flag for up would be cleared by this release.
    release(KeyCode::Up);
    EXPECT_NE(control->getKnob()->getPosition(), control->getJoystick()->getPosition()) << "W still holds up";
    EXPECT_LT(angleDistance(control->getradian(), kPi / 2), 1e-4f);
    // With W still down, S leaves no direction at all. The touch ends, and the heading stays at
    // the last one steered, pi / 2.
    press(KeyCode::S);
    EXPECT_EQ(control->getKnob()->getPosition(), control->getJoystick()->getPosition())
        << "up and down together point nowhere: the finger lifts";
    EXPECT_LT(angleDistance(control->getradian(), kPi / 2), 1e-4f);
    // No key is pressed at this point. S has been down since before, and letting W go is enough to
    // put the finger back on the joystick, now pointing down.
    release(KeyCode::W);
    EXPECT_LT(angleDistance(control->getradian(), -kPi / 2), 1e-4f) << "S alone steers down";
}

TEST_F(KeyboardControlsTest, SpaceOrShiftHoldsTheSpeedButton) {
    for (KeyCode key : {KeyCode::Space, KeyCode::Shift}) {
        SCOPED_TRACE(static_cast<int>(key));
        // Starting a new match for each key keeps the second key's result independent of the
        // first.
        startWithSide();
        press(key);
        EXPECT_TRUE(control->getSpeed());
        // Auto-repeat while held changes nothing.
        press(key);
        EXPECT_TRUE(control->getSpeed());
        release(key);
        EXPECT_FALSE(control->getSpeed());
    }
    // Both held: letting one go keeps the boost.
    startWithSide();
    press(KeyCode::Space);
    press(KeyCode::Shift);
    release(KeyCode::Space);
    EXPECT_TRUE(control->getSpeed());
    release(KeyCode::Shift);
    EXPECT_FALSE(control->getSpeed());
}

// Mouse and keys have to act as separate fingers: each may hold one control while the other works
// the second, and lifting one must not end or move the other.
TEST_F(KeyboardControlsTest, TheMouseSteersWhileAKeyBoosts) {
    startWithSide();
    press(KeyCode::Space);
    const Vec2 base = control->getJoystick()->getPosition();
    // The mouse (touch 0) drags the knob up-left; the boost key stays down.
    harness->touch(0, base + Vec2(-40, 40), testsupport::TouchPhase::Began);
    // The offset (-60, 60) from the joystick's centre lies at 3 * pi / 4. The checks follow
    // touch() directly, whereas a queued key needs the two frames that press() runs.
    harness->touch(0, base + Vec2(-60, 60), testsupport::TouchPhase::Moved);
    EXPECT_LT(angleDistance(control->getradian(), 3 * kPi / 4), 1e-4f);
    EXPECT_TRUE(control->getSpeed()) << "steering with the mouse leaves the boost on";
    // The same touch slides on without lifting; (60, 0) is due right, so the heading becomes 0.
    harness->touch(0, base + Vec2(60, 0), testsupport::TouchPhase::Moved);
    EXPECT_LT(angleDistance(control->getradian(), 0.f), 1e-4f);
    EXPECT_TRUE(control->getSpeed());
    release(KeyCode::Space);
    EXPECT_FALSE(control->getSpeed());
    EXPECT_LT(angleDistance(control->getradian(), 0.f), 1e-4f) << "lifting the boost key does not steer";
    // Touch 0 has to end on the joystick before it can begin again on the speed button.
    harness->touch(0, base + Vec2(60, 0), testsupport::TouchPhase::Ended);

    // And the other way round: a key steers while the mouse holds the speed button.
    const Vec2 speed = control->getSpeedButton()->getPosition();
    harness->touch(0, speed, testsupport::TouchPhase::Began);
    EXPECT_TRUE(control->getSpeed());
    press(KeyCode::Down);
    EXPECT_LT(angleDistance(control->getradian(), -kPi / 2), 1e-4f);
    EXPECT_TRUE(control->getSpeed());
    release(KeyCode::Down);
    EXPECT_TRUE(control->getSpeed()) << "the mouse still holds the button";
    harness->touch(0, speed, testsupport::TouchPhase::Ended);
    EXPECT_FALSE(control->getSpeed());
}

TEST_F(KeyboardControlsTest, DigitKeysUseThePowerUpsOnePerPress) {
    startWithSide();
    SingleSnake* player = play->getMap()->getPlayerSnake();
    ASSERT_NE(player, nullptr);
    const int codes[ControlBt::kButtons] = {1000, 3000, 2000};  // magnet, shield, rocket
    // Two of each, so that one use leaves 1 and a repeat wrongly counted as a second use would
    // show as 0.
    for (int i = 0; i < ControlBt::kButtons; ++i) {
        for (int n = 0; n < 2; ++n) {
            // The snake and the buttons are each told of the item; the counts compared below are
            // the buttons' own.
            player->addProper(codes[i]);
            control->addProper(codes[i]);
        }
    }
    const KeyCode digits[ControlBt::kButtons] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3};
    for (int i = 0; i < ControlBt::kButtons; ++i) {
        SCOPED_TRACE(i);
        press(digits[i]);
        EXPECT_EQ(control->getPropertyBt(i).count, 1);
        press(digits[i]);  // auto-repeat of the held key
        EXPECT_EQ(control->getPropertyBt(i).count, 1) << "holding the key uses one";
        release(digits[i]);
        // Only the buttons after i are compared, because those before it have been used by earlier
        // rounds. At i = 0, buttons 1 and 2 must still hold 2 each.
        for (int other = 0; other < ControlBt::kButtons; ++other)
            if (other > i) {
                EXPECT_EQ(control->getPropertyBt(other).count, 2) << "button " << other << " untouched";
            }
    }
    EXPECT_TRUE(player->getShield()) << "2 raised the shield";
    // The loop left one shield, and this press takes the count from 1 to 0.
    press(KeyCode::Digit2);
    release(KeyCode::Digit2);
    EXPECT_EQ(control->getPropertyBt(1).count, 0);
    // The key was released in between, so this is a new press and not a repeat; the count has to
    // stop at 0 and not fall to -1.
    press(KeyCode::Digit2);
    EXPECT_EQ(control->getPropertyBt(1).count, 0) << "an empty button stays empty";
}

TEST_F(KeyboardControlsTest, KeysHeldIntoANewMatchHoldItsControlsAndNoMatchMeansNothing) {
    // No match on screen: keys go nowhere and nothing breaks.
    press(KeyCode::Right);
    press(KeyCode::Space);
    // Right and Space went down before this match existed and are not queued again, so their
    // effect can only come from the bindings remembering what is held.
    startWithSide();
    harness->step(2);
    EXPECT_LT(angleDistance(control->getradian(), 0.f), 1e-4f) << "the held key steers the new match";
    EXPECT_TRUE(control->getSpeed());
    ControlBt* first = control;
    // Replaces the match with both keys still down. The pointer check that follows makes sure the
    // boost is then read from the new control layer and not from the old one.
    startWithSide();
    ASSERT_NE(control, first);
    harness->step(2);
    EXPECT_TRUE(control->getSpeed());
    release(KeyCode::Space);
    release(KeyCode::Right);
    EXPECT_FALSE(control->getSpeed());
    EXPECT_EQ(control->getKnob()->getPosition(), control->getJoystick()->getPosition());
}

TEST(KeyboardSteeringAngle, TheHeldDirectionsGiveTheHeading) {
    // None of the eight possible headings equals 1, so a write to the angle in the two calls
    // without a heading would show.
    float angle = 1.f;
    EXPECT_FALSE(desktop::KeyboardControls::steeringAngle(false, false, false, false, angle));
    EXPECT_FALSE(desktop::KeyboardControls::steeringAngle(true, true, true, true, angle));
    EXPECT_EQ(angle, 1.f) << "untouched when no heading";
    // The second and third arguments stand for left and down, which add up to (-1, -1), an angle
    // of -3 * pi / 4.
    ASSERT_TRUE(desktop::KeyboardControls::steeringAngle(false, true, true, false, angle));
    EXPECT_FLOAT_EQ(angle, -3 * kPi / 4);
}

}  // namespace

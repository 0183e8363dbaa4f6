// The touch controls: which half a finger belongs to, the knob on its ring, boosting with a second finger,
// and the power-up buttons' counts.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemToggle.h"
#include "game/ControlBt.h"
#include "game/GameValues.h"

namespace {

using testsupport::TouchPhase;
using engine::Vec2;

constexpr float kPi = game::kPiF;

// Each test builds its control in a running scene and drives it with harness touches. The first
// argument of touch is the finger's number, which ties its Began, Moved and Ended together.
class ControlBtTest : public GameFixture {
protected:
    // The layout of the single-player scene for a 1280-wide screen.
    ControlBt* makeControls(int side) {
        // The pictures must exist before the init calls load them, and their sizes decide the
        // joystick's radius and the buttons' reach.
        writeControlPictures();
        ControlBt* control = ControlBt::create(side, 3);
        // Side 0 has the joystick on the left, side 1 on the right. The second layout mirrors the
        // first, x becoming 1280 - x: 200 and 1080 swap, and button 0 goes from 990 to 290.
        if (side == 0) {
            control->initBt("game/circle.png", "game/ctrbt.png", {200, 200});
            control->initSpeedBt("game/speed.png", {1080, 200});
            control->initProperty({{990, 60}, {1085, 60}, {1180, 60}}, side);
        } else {
            control->initBt("game/circle.png", "game/ctrbt.png", {1080, 200});
            control->initSpeedBt("game/speed.png", {200, 200});
            control->initProperty({{290, 60}, {195, 60}, {100, 60}}, side);
        }
        // The scene has to be running for touches to reach the control. A test that calls this
        // again gets a new control in a new scene and must go on with that one.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(control);
        harness->runScene(scene);
        return control;
    }
    static Vec2 knob(ControlBt* c) { return c->getKnob()->getPosition(); }
};

TEST_F(ControlBtTest, JoystickIsBuiltFromItsPictures) {
    ControlBt* c = makeControls(0);
    // Half the width of the 200-wide ring picture.
    EXPECT_FLOAT_EQ(c->getJoystickRadius(), 100.f);
    EXPECT_FLOAT_EQ(c->getKnob()->getScale(), 0.8f);
    EXPECT_EQ(c->getKnob()->getOpacity(), 125);
    EXPECT_EQ(knob(c), Vec2(200, 200));
    // The direction before any touch is only bounded, not fixed, so tests that need it read it
    // first.
    EXPECT_GE(c->getradian(), 0.f);
    EXPECT_LT(c->getradian(), kPi);
}

// One finger position and whether the joystick on that side should take it.
struct HalfCase {
    int side;
    Vec2 touch;
    bool steers;
};

// The halves meet at x = 640, so the cases at 639 and 641 test one unit to either side of the
// line, for both layouts.
TEST_F(ControlBtTest, ATouchSteersOnlyOnTheJoysticksHalf) {
    const HalfCase cases[] = {
        {0, {300, 300}, true}, {0, {639, 250}, true}, {0, {700, 300}, false}, {0, {641, 200}, false},
        {1, {980, 300}, true}, {1, {641, 200}, true}, {1, {300, 300}, false}, {1, {639, 200}, false},
    };
    for (const HalfCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.touch.x);
        ControlBt* control = makeControls(c.side);
        // Read before the touch, since the starting direction is not a fixed value a refused touch
        // could be compared with.
        float before = control->getradian();
        Vec2 base = control->getJoystick()->getPosition();
        harness->touch(1, c.touch, TouchPhase::Began);
        if (c.steers) {
            // The angle runs from the ring's centre to the finger: (300, 300) against (200, 200)
            // gives (100, 100), a quarter of pi.
            Vec2 d = c.touch - base;
            EXPECT_NEAR(control->getradian(), std::atan2(d.y, d.x), 1e-5);
            EXPECT_NE(knob(control), base);
        } else {
            // A touch on the other half must change neither the direction nor the knob.
            EXPECT_FLOAT_EQ(control->getradian(), before);
            EXPECT_EQ(knob(control), base);
        }
        // The finger is lifted so that no touch is still open when the next case builds its
        // control.
        harness->touch(1, c.touch, TouchPhase::Ended);
    }
}

// The ring is centred at (200, 200) with radius 100. A finger at (0, 0) is 282.8 away, so the knob
// stops at 100 along that diagonal, 70.7107 back on each axis. A finger at (230, 240) is only 50
// away and the knob sits right under it.
TEST_F(ControlBtTest, KnobStaysOnTheRimWhileTheAngleFollowsTheFinger) {
    struct RimCase {
        Vec2 finger;
        Vec2 knobAt;
        float angle;
    };
    const RimCase cases[] = {
        {{500, 200}, {300, 200}, 0.f},
        {{200, 700}, {200, 300}, kPi / 2},
        {{0, 0}, {200 - 70.7107f, 200 - 70.7107f}, -3 * kPi / 4},
        {{230, 240}, {230, 240}, std::atan2(40.f, 30.f)},  // inside the ring the knob is under the finger
    };
    ControlBt* c = makeControls(0);
    // The finger goes down once inside the ring, and all the cases are moves of that same touch.
    harness->touch(1, {250, 200}, TouchPhase::Began);
    for (const RimCase& rc : cases) {
        SCOPED_TRACE(testing::Message() << rc.finger.x << "," << rc.finger.y);
        harness->touch(1, rc.finger, TouchPhase::Moved);
        EXPECT_NEAR(knob(c).x, rc.knobAt.x, 1e-3);
        EXPECT_NEAR(knob(c).y, rc.knobAt.y, 1e-3);
        EXPECT_NEAR(c->getradian(), rc.angle, 1e-5);
    }
    // Lifting the finger brings the knob home and keeps the direction.
    float held = c->getradian();
    harness->touch(1, {230, 240}, TouchPhase::Ended);
    EXPECT_EQ(knob(c), Vec2(200, 200));
    EXPECT_FLOAT_EQ(c->getradian(), held);
}

TEST_F(ControlBtTest, TwoFingersSteerAndBoostAtOnce) {
    ControlBt* c = makeControls(0);
    harness->touch(1, {250, 250}, TouchPhase::Began);
    // Ten units right of and above the centre of the speed button at (1080, 200), so well on it.
    harness->touch(2, {1090, 210}, TouchPhase::Began);
    EXPECT_TRUE(c->getSpeed());
    EXPECT_NEAR(c->getradian(), kPi / 4, 1e-5);
    // Straight up from the centre by exactly the radius, so the knob comes to rest under the
    // finger at (200, 300), which is checked again after the boost ends.
    harness->touch(1, {200, 300}, TouchPhase::Moved);
    EXPECT_NEAR(c->getradian(), kPi / 2, 1e-5);
    EXPECT_TRUE(c->getSpeed());
    // Lifting the boosting finger stops the boost and leaves the knob where the other finger holds it.
    harness->touch(2, {1090, 210}, TouchPhase::Ended);
    EXPECT_FALSE(c->getSpeed());
    EXPECT_EQ(knob(c), Vec2(200, 300));
    EXPECT_NEAR(c->getradian(), kPi / 2, 1e-5);
}

TEST_F(ControlBtTest, TheSpeedButtonShowsItsHeldFaceWhileBoosting) {
    // A held face of the button's own size (the control pictures of this fixture are 120 wide).
    writePicture(ControlBt::kSpeedHeldImage, 120, 120);
    ControlBt* c = makeControls(0);
    // Taken before any touch, as the face that must come back after each release.
    engine::Texture2D* normal = c->getSpeedButton()->getTexture();
    ASSERT_NE(normal, nullptr);
    // The button's reach is half its width, so a changed rectangle would also change which touches
    // boost.
    const engine::Rect rect = c->getSpeedButton()->getTextureRect();
    struct Case {
        const char* name;
        Vec2 from, to;  // where the finger goes down and where it slides
    };
    // The second case goes down 180 units left of the button's centre, outside its reach of 60, so
    // the boost and the held face must come from the move alone.
    const Case cases[] = {{"pressed on the button", {1080, 200}, {1085, 205}},
                          {"slid onto it from the button half", {900, 200}, {1080, 200}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        harness->touch(2, k.from, TouchPhase::Began);
        harness->touch(2, k.to, TouchPhase::Moved);
        ASSERT_TRUE(c->getSpeed());
        EXPECT_NE(c->getSpeedButton()->getTexture(), normal);
        EXPECT_EQ(c->getSpeedButton()->getTextureRect(), rect) << "same size, so the same reach";
        harness->touch(2, k.to, TouchPhase::Ended);
        EXPECT_FALSE(c->getSpeed());
        EXPECT_EQ(c->getSpeedButton()->getTexture(), normal);
    }
    // Sliding off the button lets go of the boost and the face with it.
    harness->touch(2, {1080, 200}, TouchPhase::Began);
    // Back to 180 units from the centre with the finger still down: leaving the button is enough,
    // without a lift.
    harness->touch(2, {900, 200}, TouchPhase::Moved);
    EXPECT_FALSE(c->getSpeed());
    EXPECT_EQ(c->getSpeedButton()->getTexture(), normal);
}

TEST_F(ControlBtTest, AHeldFaceOfAnotherSizeIsNotUsed) {
    // A face 90 wide on the button would cut its reach from 60 to 45, so the normal 120-wide face
    // has to stay.
    writePicture(ControlBt::kSpeedHeldImage, 90, 90);
    ControlBt* c = makeControls(0);
    engine::Texture2D* normal = c->getSpeedButton()->getTexture();
    harness->touch(2, {1080, 200}, TouchPhase::Began);
    // The boost does not depend on the face: it starts even though the picture is refused.
    EXPECT_TRUE(c->getSpeed());
    EXPECT_EQ(c->getSpeedButton()->getTexture(), normal);
    EXPECT_EQ(c->getSpeedButton()->getContentSize(), engine::Size(120, 120));
}

TEST_F(ControlBtTest, AFingerThatCrossesTheMiddleWorksTheSpeedButton) {
    ControlBt* c = makeControls(0);
    // Left of the middle, so this finger begins on the joystick's half and does not boost.
    harness->touch(1, {500, 300}, TouchPhase::Began);
    EXPECT_FALSE(c->getSpeed());
    harness->touch(1, {1080, 200}, TouchPhase::Moved);
    EXPECT_TRUE(c->getSpeed());
    // It is 200 units above the button's centre. The finger stays on the button half, so being on
    // that half is not enough to boost.
    harness->touch(1, {1080, 400}, TouchPhase::Moved);  // slid off the button
    EXPECT_FALSE(c->getSpeed());
    harness->touch(1, {1100, 220}, TouchPhase::Moved);  // and back on
    EXPECT_TRUE(c->getSpeed());
    harness->touch(1, {1100, 220}, TouchPhase::Ended);
    EXPECT_FALSE(c->getSpeed());
}

// What finger 2 does after pressing the speed button, and whether the boost is still on after its
// last step.
struct ReleaseCase {
    const char* name;
    std::vector<std::pair<Vec2, TouchPhase>> boostFinger;  // finger 2, after it began on the speed button
    bool joystickFingerDown;                                // finger 1 holds the joystick throughout
    bool boostAfter;
};

// The end of a boost depends on its finger, not on where that finger is. The last case lifts at
// (900, 500) without a move before it, so the release is the first the control hears of the new
// place.
TEST_F(ControlBtTest, BoostEndsWhenItsFingerLiftsWhereverThatIs) {
    const ReleaseCase cases[] = {
        {"lifted on the button", {{{1080, 200}, TouchPhase::Ended}}, false, false},
        {"slid onto the joystick half and lifted there",
         {{{600, 200}, TouchPhase::Moved}, {{300, 200}, TouchPhase::Moved}, {{300, 200}, TouchPhase::Ended}}, false,
         false},
        {"slid onto the joystick half while another finger steers: still held",
         {{{300, 200}, TouchPhase::Moved}}, true, true},
        {"slid onto the joystick half and lifted there while another finger steers",
         {{{600, 200}, TouchPhase::Moved}, {{300, 200}, TouchPhase::Moved}, {{300, 200}, TouchPhase::Ended}}, true,
         false},
        {"lifted off the button with no move reported before, while another finger steers",
         {{{900, 500}, TouchPhase::Ended}}, true, false},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlBt* control = makeControls(0);
        // Finger 1 goes down first, so the joystick is already taken when finger 2 slides onto its
        // half.
        if (c.joystickFingerDown) harness->touch(1, {250, 200}, TouchPhase::Began);
        harness->touch(2, {1080, 200}, TouchPhase::Began);
        ASSERT_TRUE(control->getSpeed());
        for (const auto& [point, phase] : c.boostFinger) harness->touch(2, point, phase);
        EXPECT_EQ(control->getSpeed(), c.boostAfter);
        // Lifting whatever is still down leaves no boost.
        if (c.joystickFingerDown) harness->touch(1, {250, 200}, TouchPhase::Ended);
        // Only the case that ends in a move leaves finger 2 down. Reading the last step relies on
        // every case having at least one.
        if (c.boostFinger.back().second != TouchPhase::Ended)
            harness->touch(2, c.boostFinger.back().first, TouchPhase::Ended);
        EXPECT_FALSE(control->getSpeed()) << "no finger is left down";
    }
}

// Three fingers are down at once, and only the lift of the one holding the button may end the
// boost.
TEST_F(ControlBtTest, OtherFingersLiftingLeaveTheBoostHeld) {
    ControlBt* c = makeControls(0);
    harness->touch(1, {250, 200}, TouchPhase::Began);   // steering
    harness->touch(2, {1080, 200}, TouchPhase::Began);  // boosting
    // On the button half but far outside the button's reach, so it never takes part in the boost.
    harness->touch(3, {900, 500}, TouchPhase::Began);   // a stray finger on the button half
    ASSERT_TRUE(c->getSpeed());
    harness->touch(3, {900, 500}, TouchPhase::Ended);
    EXPECT_TRUE(c->getSpeed()) << "a finger that never held the button";
    harness->touch(1, {250, 200}, TouchPhase::Ended);
    EXPECT_TRUE(c->getSpeed()) << "the steering finger";
    harness->touch(2, {1080, 200}, TouchPhase::Ended);
    EXPECT_FALSE(c->getSpeed());
}

// The button is 120 wide, so its reach is 60 from the centre: 59 to the right boosts and 61 does
// not.
TEST_F(ControlBtTest, SpeedButtonCountsWithinHalfItsWidth) {
    ControlBt* c = makeControls(0);
    harness->touch(1, {1080 + 59, 200}, TouchPhase::Began);
    EXPECT_TRUE(c->getSpeed());
    harness->touch(1, {1080 + 59, 200}, TouchPhase::Ended);
    harness->touch(2, {1080 + 61, 200}, TouchPhase::Began);
    EXPECT_FALSE(c->getSpeed());
}

// The code chooses the button: 1000 goes to button 0, 3000 to button 1 and 2000 to button 2.
// Adding 2000 twice gives counts of 1, 1 and 2.
TEST_F(ControlBtTest, CollectedPowerUpsShowTheirCountsOnTheButtons) {
    ControlBt* c = makeControls(0);
    c->addProper(1000);
    c->addProper(3000);
    c->addProper(2000);
    c->addProper(2000);
    const char* expected[] = {"1", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const propertyBt& button = c->getPropertyBt(i);
        EXPECT_EQ(button.count, i == 2 ? 2 : 1);
        EXPECT_TRUE(button.badge->isVisible());
        EXPECT_EQ(button.label->getString(), expected[i]);
        // Index 1 is the face of a button with something in stock, index 0 that of an empty one.
        EXPECT_EQ(button.toggle->getSelectedIndex(), 1u);
    }
    // Badges sit at the left of the toggles when the joystick is on the left.
    EXPECT_EQ(c->getPropertyBt(0).badge->getPosition(), Vec2(10, 45));
}

TEST_F(ControlBtTest, PressingAPowerUpButtonSpendsOneAndAnEmptyOneStaysOff) {
    ControlBt* c = makeControls(0);
    // Button 0 has nothing in stock. Its count must not fall below zero, and the toggle must end
    // on its empty face although it was tapped.
    harness->tap({990, 60});
    EXPECT_EQ(c->getPropertyBt(0).count, 0);
    EXPECT_EQ(c->getPropertyBt(0).toggle->getSelectedIndex(), 0u);
    EXPECT_FALSE(c->getPropertyBt(0).badge->isVisible());

    c->addProper(2000);
    c->addProper(2000);
    // Two in stock and one spent: the toggle stays on index 1, so its face follows the count and
    // does not flip with each tap. The next tap spends the last one and hides the badge.
    harness->tap({1180, 60});
    EXPECT_EQ(c->getPropertyBt(2).count, 1);
    EXPECT_EQ(c->getPropertyBt(2).label->getString(), "1");
    EXPECT_EQ(c->getPropertyBt(2).toggle->getSelectedIndex(), 1u);
    harness->tap({1180, 60});
    EXPECT_EQ(c->getPropertyBt(2).count, 0);
    EXPECT_EQ(c->getPropertyBt(2).toggle->getSelectedIndex(), 0u);
    EXPECT_FALSE(c->getPropertyBt(2).badge->isVisible());
    // The tap went to the button, not to the speed button or the joystick.
    EXPECT_FALSE(c->getSpeed());
}

TEST_F(ControlBtTest, BadgesSitRightOfTheTogglesWhenTheJoystickIsOnTheRight) {
    ControlBt* c = makeControls(1);
    // This comes to (105, 60), against (10, 45) in the other layout, so the badge changes sides
    // with the joystick. The 80 is the width and height of the toggle picture the fixture writes.
    EXPECT_EQ(c->getPropertyBt(0).badge->getPosition(), Vec2(80 + 25, 80 - 20));
}

}  // namespace

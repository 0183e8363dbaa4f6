// Steers the player's snake for --autoplay the way a thumb would: by synthetic touches on the joystick and the
// power-up buttons that go through the host's input queue, so the control layer handles them as it does a
// finger. Each frame the pilot tries a fan of headings, follows each one the way the snake would turn into
// it, and keeps the heading closest to where it wants to go among those that stay clear of walls, other
// snakes' bodies and heads, and rockets in flight. It wants company: with no other snake near it goes and
// finds one, otherwise it heads for the richest food nearby. A held shield is raised when a rocket or a
// body cannot be dodged, and a held rocket is fired, one at a time, when it would meet a snake's head. When
// an endless match ends it presses the game-over panel's replay button, as a player who keeps playing would;
// a timed round's panel is left to return to the menu. Online it steers the same way around the snakes the
// server shows and leaves the power-ups alone.
#pragma once

#include "engine/base/Geometry.h"

class ControlBt;
class MapCreate;
class SingleMap;

namespace desktop {

class AutoPilot {
public:
    static constexpr int kTouchId = 7;
    static constexpr int kTapTouchId = 8;

    // Power-up buttons the pilot wants pressed on this frame, by button index of the control layer.
    struct Decision {
        float angle = 0.f;
        bool raiseShield = false;
        bool fireRocket = false;
    };

    // Starts piloting on every frame from now on.
    void start();
    void stop();
    // One decision: the angle the pilot wants for the player on this map, or false when there is no player.
    static bool chooseAngle(SingleMap* map, float& angle);
    static bool decide(SingleMap* map, Decision& decision);
    // The same for the player's snake of an online world: steering only.
    static bool decideOnline(MapCreate* map, Decision& decision);
    // Where on the screen a finger holds the joystick to steer toward `angle`.
    static engine::Vec2 touchPointFor(const ControlBt* control, float angle);

private:
    void tick();
    void tap(const engine::Vec2& designPoint);
    // Takes the joystick finger off the screen, where it last was, if it is down.
    void lift();

    const ControlBt* _control = nullptr;  // the control layer our finger is down on, or null
    engine::Vec2 _fingerAt;               // where that finger is, in design units
    bool _running = false;
    int _replayWait = 0;  // frames the game-over panel has been up
};

}  // namespace desktop

// Steers the player's snake for --autoplay the way a thumb would: by synthetic touches on the joystick that
// go through the host's input queue, so the control layer turns them into the angle as it does for a finger.
// The pilot keeps clear of the walls and other snakes' bodies and otherwise heads for the nearest food.
#pragma once

#include "engine/base/Geometry.h"

class ControlBt;
class SingleMap;

namespace desktop {

class AutoPilot {
public:
    static constexpr int kTouchId = 7;

    // Starts piloting on every frame from now on.
    void start();
    void stop();
    // One decision: the angle the pilot wants for the player on this map, or false when there is no player.
    static bool chooseAngle(SingleMap* map, float& angle);
    // Where on the screen a finger holds the joystick to steer toward `angle`.
    static engine::Vec2 touchPointFor(const ControlBt* control, float angle);

private:
    void tick();

    const ControlBt* _control = nullptr;  // the control layer our finger is down on, or null
    bool _running = false;
};

}  // namespace desktop

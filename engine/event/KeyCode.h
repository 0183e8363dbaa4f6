// Engine key codes. The game handles only the phone's Back key, which the engine numbers 6; a desktop's
// Escape key arrives as Back. The other codes are for desktop conveniences: text editing, and the keys the
// desktop host turns into joystick, boost and power-up touches.
#pragma once

namespace engine {

enum class KeyCode : int {
    None = 0,
    Back = 6,
    Backspace = 7,
    Tab = 8,
    Enter = 9,
    Space = 10,
    Left = 11,
    Right = 12,
    Up = 13,
    Down = 14,
    Menu = 15,
    // Letters by their place on the keyboard (the US layout's W, A, S, D), so that steering keys keep their
    // shape on every layout.
    W = 16,
    A = 17,
    S = 18,
    D = 19,
    Shift = 20,  // either shift key
    Digit1 = 21,
    Digit2 = 22,
    Digit3 = 23,
};

}  // namespace engine

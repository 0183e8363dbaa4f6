// Engine key codes. The game handles only the phone's Back key, which the engine numbers 6; a desktop's
// Escape key arrives as Back. The other codes are for desktop conveniences.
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
};

}  // namespace engine

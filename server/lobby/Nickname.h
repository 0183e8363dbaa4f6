// What a nickname may be: 1 to 12 bytes of valid UTF-8 (the game's edit box takes 12), no control
// characters, none of the invisible or direction-changing marks that let one name pass for another, no
// space at either end, and of ASCII only letters, digits, space, '_', '-' and '.'.
#pragma once

#include <string>

class Nickname {
public:
    static constexpr size_t kMaxBytes = 12;
    static bool isAllowed(const std::string& name);
};

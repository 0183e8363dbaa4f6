// The portrait picture of a guest account: a coloured disc with a snake's face, its colours picked from
// the user id, drawn as a PNG once and kept in the data directory's portrait folder, where the HTTP side
// serves it.
#pragma once

#include <cstdint>
#include <string>

class GuestPortrait {
public:
    static constexpr int kSize = 128;  // pixels, square

    // The PNG bytes of the picture of userId (the same every time); empty if encoding failed.
    static std::string draw(int32_t userId);
    // The file name of userId's picture inside the portrait folder.
    static std::string fileName(int32_t userId);
    // Writes the picture into folder unless it is there already (through a temporary file and a rename,
    // so a reader never sees half a picture); false if it could not be written.
    static bool ensure(const std::string& folder, int32_t userId);
    // The bytes of the stored picture, empty if there is none.
    static std::string load(const std::string& folder, int32_t userId);
};

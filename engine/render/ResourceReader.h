// How the drawing code reads the files it is given by name (pictures, sheets, particle files, fonts):
// through the engine's search paths, so a resource update that puts a folder in front of them replaces
// pictures too.
#pragma once

#include <string>
#include <vector>

namespace engine {

class ResourceReader {
public:
    // The full path of a resource name, or empty when no search path holds it.
    static std::string fullPath(const std::string& name);
    // Reads the file at a full path into `data` (reusing its storage); false when it cannot be read.
    static bool read(const std::string& fullPath, std::vector<uint8_t>& data);
    // The folder part of a path, with its trailing '/', or empty.
    static std::string folderOf(const std::string& path);
};

}  // namespace engine

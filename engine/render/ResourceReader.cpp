#include "engine/render/ResourceReader.h"

#include "engine/io/FileUtils.h"

namespace engine {

std::string ResourceReader::fullPath(const std::string& name) {
    if (name.empty()) return std::string();
    return FileUtils::getInstance()->fullPathForFilename(name);
}

bool ResourceReader::read(const std::string& fullPath, std::vector<uint8_t>& data) {
    // A full path is read straight into the caller's buffer, which keeps its storage from read to read.
    if (FileUtils::getInstance()->isAbsolutePath(fullPath)) return FileUtils::readFile(fullPath, data);
    bool ok = false;
    data = FileUtils::getInstance()->getDataFromFile(fullPath, &ok);
    return ok;
}

std::string ResourceReader::folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace engine

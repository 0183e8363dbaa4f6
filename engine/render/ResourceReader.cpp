#include "engine/render/ResourceReader.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace engine {

std::string ResourceReader::fullPath(const std::string& name) {
    struct stat st {};
    if (!name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
    return std::string();
}

bool ResourceReader::read(const std::string& fullPath, std::vector<uint8_t>& data) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string ResourceReader::folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace engine

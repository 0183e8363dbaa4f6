/*
 * Keeps one name-to-path result fresh: a stat confirms the remembered path, and the full search
 * runs only when that or the generation check fails.
 */
#include "engine/io/FoundFile.h"

#include <sys/stat.h>

#include "engine/io/FileUtils.h"

namespace engine {

bool FoundFile::refresh(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    // Read before the search, so that rules changed during it leave an outdated number here and
    // force a new lookup next time.
    const uint64_t generation = files->lookupGeneration();
    if (!(_found && generation == _lookupGeneration && statFound())) {
        _lookupGeneration = generation;
        _found = files->fullPathForFilename(name, _path) && statFound();
    }
    if (!_found) {
        _path.clear();
        _size = -1;
        _modified = 0;
    }
    return _found;
}

bool FoundFile::statFound() {
    struct stat info {};
    if (_path.empty() || ::stat(_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    _size = static_cast<long long>(info.st_size);
    _modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

}  // namespace engine

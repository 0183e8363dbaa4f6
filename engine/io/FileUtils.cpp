/*
 * Finds resource files by name, reads them, and writes files so that a reader sees either the old
 * content or the new. Lookups go through fullPathForFilename, which tries the search paths in
 * order and then the resource root, while the writing and removing methods take paths as given.
 * The root, search paths and writable path are shared state guarded by _mutex. _lookupGeneration
 * rises with changes that can alter what a lookup finds.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// An empty path stays empty rather than becoming "/", so an unset root is not mistaken for the
// root of the file system.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// stat follows symbolic links, so a link to a file counts; directories and missing paths do not.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// write() may take only part of the data: if it accepts 4 of 10 bytes, the loop goes on with the
// remaining 6. On failure errno is left for the caller to read.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Where the game keeps its data when nobody chose a directory: the user's data directory.
std::string FileUtils::getDefaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable set to nothing counts as unset. With "/d" the result is "/d/snake/"; the
    // directory is not created here.
    if (xdg && *xdg) return withSlash(std::string(xdg)) + "snake/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(std::string(home)) + ".local/share/snake/";
    std::error_code ec;
    return withSlash(fs::temp_directory_path(ec).string()) + "snake/";
}

// The instance is never deleted, so it stays usable while other static objects are being
// destroyed.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resourceRoot = withSlash(path);
    ++_lookupGeneration;
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resourceRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths = paths;
    ++_lookupGeneration;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Compares the text as given, so "img" and "img/" are different entries. A path already
    // present keeps its position, even when `front` is true.
    if (std::find(_searchPaths.begin(), _searchPaths.end(), path) != _searchPaths.end()) return;
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), path);
    } else {
        _searchPaths.push_back(path);
    }
    ++_lookupGeneration;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

// Reads _resourceRoot without locking, so the caller must hold _mutex if other threads may change
// it; the lookup below already does. With root "/app/", "img" becomes "/app/img/".
std::string FileUtils::resolveSearchPath(const std::string& path) const {
    if (isAbsolutePath(path)) return withSlash(path);
    return _resourceRoot + withSlash(path);
}

// An empty result means not found. The first match wins, so a file under an earlier search path
// hides one of the same name further on.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : std::string();
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& path : _searchPaths) {
        std::string candidate = resolveSearchPath(path) + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    // With no root set, the bare name would otherwise be tried against the working directory.
    if (!_resourceRoot.empty()) {
        std::string candidate = _resourceRoot + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

// Reuses the capacity of `out` instead of building a new string for each candidate. `filename` and
// `out` must be different strings, as `out` is cleared first.
bool FileUtils::fullPathForFilename(const std::string& filename, std::string& out) const {
    out.clear();
    if (filename.empty()) return false;
    if (isAbsolutePath(filename)) {
        if (isRegularFile(filename)) out = filename;
        return !out.empty();
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // The candidates of the other form, built in place.
    auto tryFolder = [&](const std::string& root, const std::string& folder) {
        out.assign(root);
        out.append(folder);
        if (!out.empty() && out.back() != '/') out.push_back('/');
        out.append(filename);
        return isRegularFile(out);
    };
    for (const std::string& path : _searchPaths)
        if (tryFolder(isAbsolutePath(path) ? std::string() : _resourceRoot, path)) return true;
    if (!_resourceRoot.empty() && tryFolder(_resourceRoot, std::string())) return true;
    // The last failed candidate is still in `out` and must not be left there as if it were a
    // result.
    out.clear();
    return false;
}

// Takes the path as it is, without a lookup. On failure `data` is empty, so only the return value
// tells failure from an empty file.
bool FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& data) {
    data.clear();
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Checking the open descriptor describes the very file being read, even if the path is
    // replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t size = 0;
    // The size stat gives, then on until the end, in case the file grew meanwhile.
    if (ok) data.resize(static_cast<size_t>(st.st_size) + 1);
    while (ok) {
        // The spare byte lets the end be found without growing: a 100-byte file gets 101 bytes,
        // and the second read returns 0. Only a file that grew fills the buffer and doubles it.
        if (size == data.size()) data.resize(data.size() * 2);
        ssize_t n = ::read(fd, data.data() + size, data.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(ok ? size : 0);
    return ok;
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    std::string full = path;
    // A relative path is tried under the resource root only; the search paths are not consulted.
    if (!isAbsolutePath(path)) full = getDefaultResourceRootPath() + path;
    return fs::is_directory(full, ec);
}

// `ok` is what tells an empty file from a missing or unreadable one, as both return no bytes.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, bool* ok) const {
    std::vector<uint8_t> data;
    if (ok) *ok = false;
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return data;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + n);
    // fread returns 0 at the end and on an error alike, so the error flag decides whether the
    // bytes are complete.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        data.clear();
        return data;
    }
    if (ok) *ok = true;
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename, bool* ok) const {
    std::vector<uint8_t> data = getDataFromFile(filename, ok);
    return std::string(data.begin(), data.end());
}

// Returns -1 when the file is not found, and 0 for an empty file.
long long FileUtils::getFileSize(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeDataToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& fullPath) const {
    bool creating = false;
    const int error = tryWriteDataToFile(data, size, fullPath, &creating);
    if (error != 0) {
        log("FileUtils: cannot %s %s: %s", creating ? "create a temporary file for" : "write", fullPath.c_str(),
            std::strerror(error));
    }
    return error == 0;
}

// Returns 0 or an errno value. The data goes to a temporary file beside the target, is synced, and
// then renamed over it, so a failure before the rename leaves the old file as it was. `creating`
// stays true if the failure came before the temporary file existed.
int FileUtils::tryWriteDataToFile(const void* data, size_t size, const std::string& fullPath, bool* creating) const {
    if (creating) *creating = true;
    if (fullPath.empty() || fullPath.back() == '/') return EINVAL;
    std::string temp = fullPath + kTemporarySuffix + "XXXXXX";
    // mkstemp replaces the six X characters in place, so `temp` then holds the real name for the
    // rename and the unlink.
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0) return errno;
    if (creating) *creating = false;
    int error = 0;
    // mkstemp creates the file readable by its owner alone, hence the fchmod. The chain stops at
    // the first failure, so errno belongs to that step.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, static_cast<const uint8_t*>(data), size) || ::fsync(fd) != 0)
        error = errno;
    // Closes in every case, but an earlier error is the one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), fullPath.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself must reach the disk too, or a crash could bring the old name back.
    std::string dir = fs::path(fullPath).parent_path().string();
    // A bare file name has no parent path and lies in the working directory. Failing to open or
    // sync the directory is not reported, because the new file is already in place.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // The default is worked out on each call until a path is set, so it follows the environment.
    return _writablePath.empty() ? getDefaultWritablePath() : _writablePath;
}

bool FileUtils::setWritablePath(const std::string& path) {
    if (path.empty()) return false;
    std::string dir = withSlash(path);
    // Created before the lock is taken and before the path is stored, so a failure keeps the
    // previous writable path.
    if (!createDirectory(dir)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = dir;
    return true;
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // Judged by whether the directory exists now, since create_directories also returns false when
    // there was nothing left to create.
    if (fs::is_directory(path, ec)) return true;
    log("FileUtils: cannot create directory %s", path.c_str());
    return false;
}

// Deletes the whole tree. A path that does not exist is no error and gives true.
bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

// An existing target file is replaced; a move to another file system fails.
bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Lists one level, sorted, with directories marked by a trailing slash such as "img/". A directory
// that cannot be opened gives an empty list.
std::vector<std::string> FileUtils::listFiles(const std::string& path) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_directory(ec)) name.push_back('/');
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _resourceRoot.clear();
    _searchPaths.clear();
    _writablePath.clear();
    ++_lookupGeneration;
}

}  // namespace engine

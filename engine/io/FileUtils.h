// Finding and reading the game's files, and writing into its one writable directory.
//
// A relative name is looked up in the search paths in order and the first existing file wins. Search paths
// are directories; a relative one is taken under the resource root (the asset tree). The resource root
// itself is searched last. Updates put their own directory (inside the writable directory) in front of the
// others, so that a downloaded file replaces the shipped one.
//
// Writes are atomic: the data goes to a temporary file beside the target, is flushed to the disk, and is
// then renamed over the target, so that a crash leaves either the old file or the new one, never half.
// Safe to call from any thread.
#pragma once

#include <cstdint>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The asset tree; every relative search path is taken under it.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The full path of a file by the search rules above; an absolute name is returned as it is when the
    // file exists. Empty when nothing matches.
    std::string fullPathForFilename(const std::string& filename) const;
    // The same into `out`, reusing its storage (for names looked up every frame); false when empty.
    bool fullPathForFilename(const std::string& filename, std::string& out) const;
    // Changes whenever the search rules do (root, search paths, reset): what was found by name before may
    // now be found elsewhere.
    uint64_t lookupGeneration() const { return _lookupGeneration.load(); }
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // The whole file, looked up by the search rules; empty when it cannot be read (`ok` tells them apart).
    std::vector<uint8_t> getDataFromFile(const std::string& filename, bool* ok = nullptr) const;
    // Reads a file at a full path into `data`, reusing its storage; false (and `data` empty) when it cannot.
    static bool readFile(const std::string& fullPath, std::vector<uint8_t>& data);
    std::string getStringFromFile(const std::string& filename, bool* ok = nullptr) const;
    // Size in bytes, or -1.
    long long getFileSize(const std::string& filename) const;

    // Atomic whole-file writes to a full path; false (and the old file untouched) on any failure.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& fullPath) const;
    // The same without a log line, for callers that report failures themselves: 0, or the errno of the
    // step that failed (EINVAL for a path that cannot name a file). `creating`, when given, tells whether
    // it was the temporary file that could not be created.
    int tryWriteDataToFile(const void* data, size_t size, const std::string& fullPath, bool* creating = nullptr) const;
    // The suffix of the temporary file a write goes through before it is renamed into place (followed by
    // six random characters).
    static constexpr const char* kTemporarySuffix = ".tmp";
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
        return writeDataToFile(data.data(), data.size(), fullPath);
    }

    // The directory the game may write to, always ending in "/"; created when set. Until one is set it is
    // the user's data directory for the game.
    std::string getWritablePath() const;
    static std::string getDefaultWritablePath();
    bool setWritablePath(const std::string& path);

    // Creates the directory and any missing parents; an existing directory counts as success.
    bool createDirectory(const std::string& path) const;
    // Removes the directory and everything in it.
    bool removeDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // The names (not paths) of the entries of a directory, sorted; directories end in "/".
    std::vector<std::string> listFiles(const std::string& path) const;

    // Back to no search paths, no resource root and the default writable directory (engine reset).
    void reset();

private:
    FileUtils() = default;
    std::string resolveSearchPath(const std::string& path) const;

    mutable std::mutex _mutex;
    std::string _resourceRoot;               // ends in "/" when set
    std::vector<std::string> _searchPaths;   // as given; resolved on use
    std::atomic<uint64_t> _lookupGeneration{0};
    std::string _writablePath;               // ends in "/" when set
};

}  // namespace engine

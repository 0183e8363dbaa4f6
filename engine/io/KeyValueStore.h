// The game's small persistent settings: typed values by key, kept in one XML file in the writable
// directory. Every change is written through at once, atomically (see FileUtils), so a crash never leaves
// half a file and a set value survives a restart without an explicit flush; temporary files a killed
// write left behind are removed when the store is first read.
//
// A file that is there but cannot be read (no permission, too many open files, an I/O error) is left
// alone: the store runs on defaults, says so in the log, and writes nothing over it until it is read
// again (purge). A file that reads but is not a store is renamed aside with the suffix ".corrupt" (then
// ".corrupt.1", ".corrupt.2", ... so that no earlier copy is overwritten), logged once, and the store
// starts empty.
//
// Values are stored as text, byte for byte (a value holding a NUL byte is written hex-encoded); a getter
// that finds text of another type returns its default. A setter returns false when the value could not
// be written to the file (it is still kept in memory for this run); each kind of failure is logged once.
#pragma once

#include <map>
#include <set>
#include <mutex>
#include <string>

namespace engine {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "KeyValueStore.xml";
    static constexpr const char* kCorruptSuffix = ".corrupt";

    static KeyValueStore* getInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    bool hasKey(const std::string& key);

    bool setIntegerForKey(const std::string& key, int value);
    bool setBoolForKey(const std::string& key, bool value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool deleteValueForKey(const std::string& key);

    // Writes the file now; false when it cannot be written (the previous file is then untouched) or when
    // the file that is there could not be read.
    bool flush();
    // Forgets what is in memory; the next access reads the file in the current writable directory.
    void purge();
    // The file the store reads and writes.
    std::string getFilePath();

private:
    KeyValueStore() = default;
    void ensureLoaded();
    void removeStaleTemporaries();
    void setAside(const char* reason);
    bool readValue(const std::string& key, std::string& out);
    bool writeValue(const std::string& key, const std::string& value);
    bool save();
    // Logs a failure the first time its kind (an errno value) is seen since the store was read.
    void logFailureOnce(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    std::mutex _mutex;
    bool _loaded = false;
    // The file exists but could not be read: it must not be replaced by what this run holds.
    bool _unreadable = false;
    // The file is behind what is in memory: the last write failed.
    bool _unsaved = false;
    std::string _path;
    std::map<std::string, std::string> _values;
    std::set<int> _loggedFailures;
};

}  // namespace engine

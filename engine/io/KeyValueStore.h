// The game's small persistent settings: typed values by key, kept in one XML file in the writable
// directory. Every change is written through at once, atomically (see FileUtils), so a crash never leaves
// half a file and a set value survives a restart without an explicit flush. A file that cannot be read as
// a store is renamed aside with the suffix ".corrupt", logged once, and the store starts empty.
//
// Values are stored as text; a getter that finds text of another type returns its default.
#pragma once

#include <map>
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

    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the file now; false when it cannot be written (the previous file is then untouched).
    bool flush();
    // Forgets what is in memory; the next access reads the file in the current writable directory.
    void purge();
    // The file the store reads and writes.
    std::string getFilePath();

private:
    KeyValueStore() = default;
    void ensureLoaded();
    bool readValue(const std::string& key, std::string& out);
    void writeValue(const std::string& key, const std::string& value);
    bool save();

    std::mutex _mutex;
    bool _loaded = false;
    std::string _path;
    std::map<std::string, std::string> _values;
};

}  // namespace engine

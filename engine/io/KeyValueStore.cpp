#include "engine/io/KeyValueStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kRootElement = "store";
constexpr const char* kEntryElement = "entry";
constexpr const char* kKeyAttribute = "key";

// Values are kept byte for byte: whitespace-only text, line ends and carriage returns included.
constexpr unsigned int kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

std::string formatNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    static KeyValueStore* instance = new KeyValueStore();
    return instance;
}

std::string KeyValueStore::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    return _path;
}

void KeyValueStore::purge() {
    std::lock_guard<std::mutex> lock(_mutex);
    _loaded = false;
    _values.clear();
    _path.clear();
}

void KeyValueStore::ensureLoaded() {
    if (_loaded) return;
    _loaded = true;
    _values.clear();
    _path = FileUtils::getInstance()->getWritablePath() + kFileName;

    FILE* probe = std::fopen(_path.c_str(), "rb");
    if (!probe) return;  // no store yet: empty
    std::fclose(probe);

    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_file(_path.c_str(), kParseOptions);
    pugi::xml_node root = document.child(kRootElement);
    bool valid = result && root;
    if (valid) {
        for (pugi::xml_node entry : root.children(kEntryElement)) {
            pugi::xml_attribute key = entry.attribute(kKeyAttribute);
            if (!key) {
                valid = false;
                break;
            }
            _values[key.value()] = entry.text().get();
        }
    }
    if (valid) return;

    _values.clear();
    std::string aside = _path + kCorruptSuffix;
    const char* reason = result ? "not a store" : result.description();
    if (std::rename(_path.c_str(), aside.c_str()) == 0) {
        log("KeyValueStore: %s is corrupt (%s); set aside as %s, starting empty", _path.c_str(), reason,
            aside.c_str());
    } else {
        log("KeyValueStore: %s is corrupt (%s) and cannot be set aside: %s; starting empty", _path.c_str(), reason,
            std::strerror(errno));
    }
}

bool KeyValueStore::readValue(const std::string& key, std::string& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    out = it->second;
    return true;
}

void KeyValueStore::writeValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    auto it = _values.find(key);
    if (it != _values.end() && it->second == value) return;
    _values[key] = value;
    save();
}

bool KeyValueStore::save() {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child(kRootElement);
    for (const auto& [key, value] : _values) {
        pugi::xml_node entry = root.append_child(kEntryElement);
        entry.append_attribute(kKeyAttribute) = key.c_str();
        if (!value.empty()) entry.append_child(pugi::node_pcdata).set_value(value.c_str());
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    FileUtils* files = FileUtils::getInstance();
    files->createDirectory(files->getWritablePath());
    if (!files->writeStringToFile(out.str(), _path)) {
        log("KeyValueStore: cannot write %s", _path.c_str());
        return false;
    }
    return true;
}

bool KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    return save();
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::string unused;
    return readValue(key, unused);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::string text;
    long value = 0;
    if (!readValue(key, text) || !parseLong(text, value)) return defaultValue;
    return static_cast<int>(value);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    std::string text;
    double value = 0.0;
    if (!readValue(key, text) || !parseDouble(text, value)) return defaultValue;
    return static_cast<float>(value);
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) {
    std::string text;
    double value = 0.0;
    if (!readValue(key, text) || !parseDouble(text, value)) return defaultValue;
    return value;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::string text;
    return readValue(key, text) ? text : defaultValue;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) { writeValue(key, std::to_string(value)); }

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { writeValue(key, value ? "true" : "false"); }

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    writeValue(key, formatNumber("%.9g", value));
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    writeValue(key, formatNumber("%.17g", value));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) { writeValue(key, value); }

void KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    if (_values.erase(key)) save();
}

}  // namespace engine

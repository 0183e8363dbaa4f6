/*
 * Keeps string values by key in memory and mirrors them in one XML file in the writable directory.
 * The first access loads the file; from then on reads come from the map and a change rewrites the
 * whole file through save(). One non-recursive mutex guards this state: ensureLoaded(), setAside()
 * and save() expect it held, while readValue() and writeValue() take it themselves and so must not
 * be called under it. The typed getters and setters convert to and from text on top of those two.
 * A malformed file is renamed aside; an unreadable one is left alone.
 */
#include "engine/io/KeyValueStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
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
// XML text cannot hold a NUL byte; a value with one is written as hex digits under this marker.
constexpr const char* kEncodingAttribute = "encoding";
constexpr const char* kHexEncoding = "hex";
constexpr const char kHexDigits[] = "0123456789abcdef";

// Values are kept byte for byte: whitespace-only text, line ends and carriage returns included.
constexpr unsigned int kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // "12" gives 12, but "12px" stops at the p and is refused, as is a number beyond the range of
    // long.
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

std::string toHex(const std::string& value) {
    std::string out;
    out.reserve(value.size() * 2);
    // The unsigned type keeps bytes above 0x7F from becoming negative indexes; 0x1F gives "1f".
    for (unsigned char c : value) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fromHex(const char* text, std::string& out) {
    out.clear();
    for (const char* p = text; *p; p += 2) {
        const int high = hexDigit(p[0]);
        // An odd digit count fails here: in "1f2" the last pair is '2' and the terminator, which
        // is no digit, so p never steps past the end.
        const int low = high < 0 ? -1 : hexDigit(p[1]);
        if (low < 0) return false;
        out += static_cast<char>(high << 4 | low);
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat() does not follow links, so a dangling link also counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string formatNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    // Never deleted, so that code running at program exit can still use the store.
    static KeyValueStore* instance = new KeyValueStore();
    return instance;
}

std::string KeyValueStore::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    return _path;
}

// Forgets everything without writing, values whose write failed included; the next access loads
// afresh.
void KeyValueStore::purge() {
    std::lock_guard<std::mutex> lock(_mutex);
    _loaded = false;
    _unreadable = false;
    _values.clear();
    _path.clear();
    _loggedFailures.clear();
}

void KeyValueStore::ensureLoaded() {
    if (_loaded) return;
    // Set before the work, so that a load that fails below is not tried again until purge().
    _loaded = true;
    _unreadable = false;
    _unsaved = false;
    _values.clear();
    _loggedFailures.clear();
    // The path is fixed here: a later change of the writable path reaches the store only after
    // purge().
    _path = FileUtils::getInstance()->getWritablePath() + kFileName;
    removeStaleTemporaries();

    // Opened by hand first for the sake of errno, because pugixml reports a file it cannot open as
    // not found, whatever the cause.
    FILE* probe = std::fopen(_path.c_str(), "rb");
    if (!probe) {
        if (errno == ENOENT) return;  // no store yet: empty
        // There, but not for us to read: taking it for "none yet" would let the first write replace it.
        _unreadable = true;
        log("KeyValueStore: cannot read %s (%s); running on defaults and leaving the file as it is", _path.c_str(),
            std::strerror(errno));
        return;
    }
    std::fclose(probe);

    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_file(_path.c_str(), kParseOptions);
    // The file vanished after the probe, which again means an empty store.
    if (result.status == pugi::status_file_not_found) return;
    // These failures say nothing about the content, so the file is not treated as corrupt; the
    // flag makes save() refuse to replace it.
    if (result.status == pugi::status_io_error || result.status == pugi::status_out_of_memory) {
        _unreadable = true;
        log("KeyValueStore: cannot read %s (%s); running on defaults and leaving the file as it is", _path.c_str(),
            result.description());
        return;
    }
    pugi::xml_node root = document.child(kRootElement);
    bool valid = result && root;
    if (valid) {
        // One bad entry rejects the whole file: the entries read so far are dropped below, so that
        // a partial store is never written back as if complete.
        for (pugi::xml_node entry : root.children(kEntryElement)) {
            pugi::xml_attribute key = entry.attribute(kKeyAttribute);
            if (!key) {
                valid = false;
                break;
            }
            // An entry without text reads as "", which matches save() adding no text node for an
            // empty value.
            std::string value = entry.text().get();
            pugi::xml_attribute encoding = entry.attribute(kEncodingAttribute);
            // An encoding other than hex is refused too, rather than kept undecoded.
            if (encoding && (std::strcmp(encoding.value(), kHexEncoding) != 0 || !fromHex(entry.text().get(), value))) {
                valid = false;
                break;
            }
            _values[key.value()] = value;
        }
    }
    if (valid) return;

    _values.clear();
    setAside(result ? "not a store" : result.description());
}

void KeyValueStore::removeStaleTemporaries() {
    // Only a write in progress has a temporary file, and none is while the store is first read.
    FileUtils* files = FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    const std::string prefix = std::string(kFileName) + FileUtils::kTemporarySuffix;
    for (const std::string& name : files->listFiles(dir)) {
        // The prefix fits whatever random characters follow it; a trailing "/" marks a directory,
        // which is skipped.
        if (name.compare(0, prefix.size(), prefix) == 0 && name.back() != '/') files->removeFile(dir + name);
    }
}

void KeyValueStore::setAside(const char* reason) {
    // A fresh name each time: an earlier copy is someone's only record of what went wrong before.
    std::string aside = _path + kCorruptSuffix;
    // Tries the bare suffix, then ".1", ".2" and so on until a name is free, since rename() would
    // silently replace an existing file.
    for (int n = 1; exists(aside); ++n) aside = _path + kCorruptSuffix + "." + std::to_string(n);
    if (std::rename(_path.c_str(), aside.c_str()) == 0) {
        log("KeyValueStore: %s is corrupt (%s); set aside as %s, starting empty", _path.c_str(), reason,
            aside.c_str());
    } else {
        // Then it stays where it is, and nothing may be written over it.
        _unreadable = true;
        log("KeyValueStore: %s is corrupt (%s) and cannot be set aside: %s; running on defaults", _path.c_str(),
            reason, std::strerror(errno));
    }
}

// Logs one line for each distinct kind, an errno here, until purge() or a new load clears the set;
// a full disk would otherwise log at every change.
void KeyValueStore::logFailureOnce(int kind, const char* format, ...) {
    if (!_loggedFailures.insert(kind).second) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, not as the format, because a path in the text may contain percent
    // signs.
    log("%s", text);
}

bool KeyValueStore::readValue(const std::string& key, std::string& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    // Copied under the lock, so the caller holds nothing that another thread's write could change;
    // `out` stays untouched when the key is missing.
    out = it->second;
    return true;
}

bool KeyValueStore::writeValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    auto it = _values.find(key);
    // An unchanged value needs no write, unless an earlier one failed and the file is behind.
    if (it != _values.end() && it->second == value && !_unsaved) return true;
    // The map keeps the new value even when save() fails: false means it is not on disk, yet
    // getters already return it.
    _values[key] = value;
    return save();
}

bool KeyValueStore::save() {
    // Set before the attempt and cleared only after a successful write, so any failed exit leaves
    // it set and the next write is not skipped as unchanged.
    _unsaved = true;
    if (_unreadable) {
        logFailureOnce(EACCES, "KeyValueStore: not writing %s, which could not be read; changes last for this run only",
                       _path.c_str());
        return false;
    }
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child(kRootElement);
    for (const auto& [key, value] : _values) {
        pugi::xml_node entry = root.append_child(kEntryElement);
        entry.append_attribute(kKeyAttribute) = key.c_str();
        // pugixml takes the value as a C string and would cut it at the first NUL.
        const bool binary = value.find('\0') != std::string::npos;
        if (binary) entry.append_attribute(kEncodingAttribute) = kHexEncoding;
        if (!value.empty()) entry.append_child(pugi::node_pcdata).set_value(binary ? toHex(value).c_str() : value.c_str());
    }
    std::ostringstream out;
    // Raw output adds no indentation or line breaks around the stored text.
    document.save(out, "", pugi::format_raw);
    const std::string text = out.str();
    FileUtils* files = FileUtils::getInstance();
    // The result is not checked: if the directory is still missing, the write below fails and
    // reports its own errno.
    files->createDirectory(files->getWritablePath());
    const int error = files->tryWriteDataToFile(text.data(), text.size(), _path);
    if (error != 0) {
        logFailureOnce(error, "KeyValueStore: cannot write %s: %s; changes last for this run only", _path.c_str(),
                       std::strerror(error));
        return false;
    }
    _unsaved = false;
    return true;
}

// Writes even when nothing has changed, and so creates the file if there is none.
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
    // "1" and "0", as setIntegerForKey() would store them, are accepted besides the words
    // setBoolForKey() writes; other text, such as "yes", gives the default.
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

bool KeyValueStore::setIntegerForKey(const std::string& key, int value) { return writeValue(key, std::to_string(value)); }

bool KeyValueStore::setBoolForKey(const std::string& key, bool value) { return writeValue(key, value ? "true" : "false"); }

bool KeyValueStore::setFloatForKey(const std::string& key, float value) {
    // Nine significant digits tell neighbouring floats apart: 0.1f is stored as 0.100000001 and
    // reads back as the same float.
    return writeValue(key, formatNumber("%.9g", value));
}

bool KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    // A double needs seventeen digits for the same: 0.1 is stored as 0.10000000000000001.
    return writeValue(key, formatNumber("%.17g", value));
}

bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value) { return writeValue(key, value); }

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    // A missing key still leads to a write after a failure: an earlier delete may have emptied the
    // map entry while the file kept it.
    if (!_values.erase(key) && !_unsaved) return true;
    return save();
}

}  // namespace engine

#include "platform/CommStr.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"

namespace {

// The platform bridge's tag, so that every device-service problem reads alike in the log.
constexpr const char* kLogTag = engine::Bridge::kLogTag;
constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr const char kLiteralLineBreak[] = "\\r\\n";  // the four characters \ r \ n

CommStr* s_commStr = nullptr;

// Separators between entries: how many characters of one start at `pos` (0 when none does).
size_t separatorLength(const std::string& text, size_t pos) {
    if (text[pos] == '\t') return 1;
    if (text.compare(pos, 2, "\r\n") == 0) return 2;
    if (text.compare(pos, 4, kLiteralLineBreak) == 0) return 4;
    return 0;
}

// The key is the number in front of the colon. The text from the end of the previous entry may still hold
// the separators that were skipped (they do not move the start mark), so they are passed over first, as
// ordinary whitespace is.
int parseKey(const std::string& text, size_t begin, size_t colon) {
    size_t pos = begin;
    while (pos < colon) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        } else if (text.compare(pos, 4, kLiteralLineBreak) == 0) {
            pos += 4;
        } else {
            break;
        }
    }
    return std::atoi(text.substr(pos, colon - pos).c_str());
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        uint32_t value = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = value << 6 | (p[i] & 0x3F);
        }
        const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

}  // namespace

const char* const CommStr::kNotUtf8 = "not UTF-8 text; its texts are empty";
const char* const CommStr::kNoColon = "text after the last entry has no colon and is ignored";

bool CommStr::init() {
    if (!engine::Node::init()) return false;
    InitByType(kSettingTable, kSettingFile, nullptr);
    InitByType(kRobotNameTable, kRobotNameFile, nullptr);
    return true;
}

CommStr* CommStr::getCommStr() {
    if (!s_commStr) {
        // The singleton keeps the creator's reference instead of handing it to the autorelease pool.
        auto* table = new (std::nothrow) CommStr();
        if (!table) return nullptr;
        table->init();
        s_commStr = table;
    }
    return s_commStr;
}

void CommStr::removeCommStr() {
    if (s_commStr) {
        s_commStr->release();
        s_commStr = nullptr;
    }
}

std::string CommStr::getStr(int n, int table) const {
    if (n == 0) n = 1;
    const CommStrTable* entries = getArray(table);
    if (!entries || n < 1 || static_cast<size_t>(n) > entries->size()) {
        engine::logError(kLogTag, "%s function:%s line:%d", "common string out of range", __FUNCTION__, __LINE__);
        return std::string();
    }
    const auto& entry = (*entries)[static_cast<size_t>(n) - 1];
    return entry ? entry->getString() : std::string();
}

int CommStr::getStrCount(int table) const {
    const CommStrTable* entries = getArray(table);
    return entries ? static_cast<int>(entries->size()) : 0;
}

CommStrTable* CommStr::getArray(int table) {
    return validTable(table) ? _tables[table].get() : nullptr;
}

const CommStrTable* CommStr::getArray(int table) const {
    return validTable(table) ? _tables[table].get() : nullptr;
}

void CommStr::InitByType(int table, const std::string& fileName, CommStrTable* array) {
    if (!array) {
        if (!validTable(table)) return;
        _tables[table] = std::make_unique<CommStrTable>();
        array = _tables[table].get();
    }
    auto* files = engine::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(fileName);
    if (fullPath.empty()) {
        engine::log("CommStr: %s not found; its texts are empty\n", fileName.c_str());
        return;
    }
    bool ok = false;
    std::string text = files->getStringFromFile(fullPath, &ok);
    if (!ok) {
        engine::log("CommStr: cannot read %s; its texts are empty\n", fullPath.c_str());
        return;
    }
    if (const char* problem = parseEntries(text, *array)) {
        engine::log("CommStr: %s: %s\n", fullPath.c_str(), problem);
    }
}

const char* CommStr::parseEntries(const std::string& input, CommStrTable& out) {
    const std::string text = input.compare(0, 3, kByteOrderMark) == 0 ? input.substr(3) : input;
    // Texts go straight to labels; bytes that are not characters would show as nothing or as garbage.
    if (!isUtf8(text)) return kNotUtf8;
    const size_t end = text.size();
    size_t cursor = 0;
    size_t start = 0;
    bool readingKey = true;
    int key = 0;
    while (cursor < end) {
        if (size_t skip = separatorLength(text, cursor)) {
            cursor += skip;
            continue;
        }
        if (readingKey) {
            size_t colon = text.find(':', cursor);
            if (colon == std::string::npos) {  // a key without its colon ends the file
                const bool blank = text.find_first_not_of(" \t\r\n", cursor) == std::string::npos;
                return blank ? nullptr : kNoColon;
            }
            key = parseKey(text, start, colon);
            cursor = start = colon + 1;
            readingKey = false;
        } else {
            // The search starts one past the cursor: that is why a semicolon right after the colon
            // belongs to the text instead of ending it.
            size_t semicolon = text.find(';', cursor + 1);
            size_t textEnd = semicolon == std::string::npos ? end : semicolon;
            if (CommString* entry = CommString::create(text.substr(start, textEnd - start), key)) {
                out.emplace_back(entry);
            }
            // An entry cut off by the end of the file leaves the cursor at the end, never past it.
            cursor = start = semicolon == std::string::npos ? end : semicolon + 1;
            readingKey = true;
        }
    }
    return nullptr;
}

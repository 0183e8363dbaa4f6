#include "CommStr.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"

namespace {

CommStr* s_commStr = nullptr;
const char* const kSettingFile = "setting.ini";
const char* const kRobotNameFile = "robotname.txt";

}  // namespace

CommStr* CommStr::getCommStr() {
    if (!s_commStr) {
        s_commStr = new CommStr();
        s_commStr->init();
    }
    return s_commStr;
}

void CommStr::removeCommStr() {
    if (s_commStr) s_commStr->release();
    s_commStr = nullptr;
}

bool CommStr::init() {
    InitByType(0, kSettingFile, nullptr);
    InitByType(1, kRobotNameFile, nullptr);
    return true;
}

void CommStr::parseEntries(const std::string& source, CommStrTable& entries) {
    size_t cursor = 0;
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) cursor = 3;
    size_t start = cursor;
    bool readingKey = true;
    int key = 0;
    const size_t end = source.size();
    while (cursor < end) {
        if (source[cursor] == '\t') {
            ++cursor;
            continue;
        }
        if (source.compare(cursor, 2, "\r\n") == 0) {
            cursor += 2;
            continue;
        }
        if (source.compare(cursor, 4, "\\r\\n") == 0) {
            cursor += 4;
            continue;
        }
        if (readingKey) {
            size_t colon = source.find(':', cursor);
            if (colon == std::string::npos) break;  // a key without its colon ends the scan
            key = std::atoi(source.substr(start, colon - start).c_str());
            cursor = start = colon + 1;
            readingKey = false;
        } else {
            size_t semicolon = source.find(';', cursor + 1);
            size_t stop = semicolon == std::string::npos ? end : semicolon;
            entries.emplace_back(CommString::create(source.substr(start, stop - start), key));
            cursor = start = stop == end ? end : stop + 1;
            readingKey = true;
        }
    }
}

void CommStr::InitByType(int table, const std::string& fileName, CommStrTable* array) {
    if (!array) {
        if (table < 0 || table >= kTables) return;
        std::unique_ptr<CommStrTable>& slot = _tables[static_cast<size_t>(table)];
        if (!slot) slot = std::make_unique<CommStrTable>();
        array = slot.get();
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(fileName);
    if (path.empty() || !files->isFileExist(path)) return;
    parseEntries(files->getStringFromFile(path), *array);
}

std::string CommStr::getStr(int n, int table) const {
    const CommStrTable* entries = getArray(table);
    size_t index = n <= 0 ? 0 : static_cast<size_t>(n - 1);
    if (!entries || index >= entries->size() || n < 0) {
        engine::logError(engine::Bridge::kLogTag, "%s function:%s line:%d", "no such common text", __func__,
                         __LINE__);
        return "";
    }
    return (*entries)[index] ? (*entries)[index]->getString() : std::string();
}

int CommStr::getStrCount(int table) const {
    const CommStrTable* entries = getArray(table);
    return entries ? static_cast<int>(entries->size()) : 0;
}

const CommStrTable* CommStr::getArray(int table) const {
    if (table < 0 || table >= kTables) return nullptr;
    return _tables[static_cast<size_t>(table)].get();
}

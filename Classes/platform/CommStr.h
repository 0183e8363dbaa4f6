// The process-wide tables of fixed texts. Table 0 holds the interface texts of "setting.ini", table 1 the
// robot nicknames of "robotname.txt"; screens ask for a text by table and 1-based position. Both files are
// found through the engine's search paths, so a downloaded resource update replaces the shipped ones.
//
// File format: UTF-8 (a leading byte-order mark is skipped), a run of entries "key:text;". Tabs, CR LF
// pairs and the four characters \r\n written out literally are separators between entries. A text runs
// from just after its colon to the next semicolon, so it keeps anything else, line breaks included, and it
// can never be empty: in "4:;5:x;" the first text is ";5:x". The last entry may end at the end of the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "platform/CommString.h"

// One table: the entries in file order (entry n is at index n - 1).
using CommStrTable = std::vector<engine::RefPtr<CommString>>;

class CommStr : public engine::Node {
public:
    static constexpr int kTables = 12;
    static constexpr int kSettingTable = 0;
    static constexpr int kRobotNameTable = 1;
    static constexpr const char* kSettingFile = "setting.ini";
    static constexpr const char* kRobotNameFile = "robotname.txt";

    ENGINE_CREATE_FUNC(CommStr)
    // Loads both files; a missing file leaves its table empty.
    bool init() override;

    // The one table owner, created and loaded on first use; it lives until removeCommStr.
    static CommStr* getCommStr();
    // Drops the singleton; the next getCommStr reads both files again (after a resource update).
    static void removeCommStr();

    // Text of entry n (1-based; 0 is taken as 1). Outside the table, or for a table that does not exist,
    // an error line is logged and the text is empty.
    std::string getStr(int n, int table) const;
    // Number of entries; 0 for a table that does not exist.
    int getStrCount(int table) const;
    // The table itself; null for a number above 11 (or below 0) and for a slot nothing was loaded into.
    CommStrTable* getArray(int table);
    const CommStrTable* getArray(int table) const;

    // Reads one file into a table. With a null `array` the table's slot gets a fresh table; otherwise the
    // entries are appended to `array`. A missing or unreadable file adds nothing; it, and a file that is
    // not entirely entries, is reported in the log by name.
    void InitByType(int table, const std::string& fileName, CommStrTable* array);

    // Problems parseEntries reports (one object each, so that they compare by address).
    static const char* const kNotUtf8;
    static const char* const kNoColon;
    // The scan of one file's text, appending its entries to `out`. Returns null when the whole text was
    // entries, else what was wrong: text that is not UTF-8 (nothing is appended) or trailing text
    // without a colon (the entries before it are kept).
    static const char* parseEntries(const std::string& text, CommStrTable& out);

private:
    CommStr() = default;
    static bool validTable(int table) { return table >= 0 && table < kTables; }

    // Slots 0..11; only 0 and 1 are filled by init, the others stay null.
    std::unique_ptr<CommStrTable> _tables[kTables];
};

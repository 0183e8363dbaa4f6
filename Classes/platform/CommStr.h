// The numbered text tables of the game: table 0 holds the interface texts ("setting.ini"), table 1 the
// robot names ("robotname.txt"). Entries are found by their 1-based position in the file; the number written
// before each text is kept but not used for lookup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CommString.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

// One table: the entries in file order.
using CommStrTable = std::vector<engine::RefPtr<CommString>>;

class CommStr : public engine::Node {
public:
    static constexpr int kTables = 12;

    // The tables, loaded from both files on first use.
    static CommStr* getCommStr();
    // Drops the tables; the next getCommStr loads the files again.
    static void removeCommStr();

    bool init() override;
    // Entry n (1-based; 0 counts as 1) of a table; empty, with an error line, when there is no such entry.
    std::string getStr(int n, int table) const;
    int getStrCount(int table) const;
    // The table, or null above 11 or when nothing was loaded into it.
    const CommStrTable* getArray(int table) const;
    // Appends one file's entries to `array`, or, when it is null, to the table's own slot (made on first
    // use); a missing file adds nothing.
    void InitByType(int table, const std::string& fileName, CommStrTable* array);
    // The scan of one file's text; appends its entries to `out`.
    static void parseEntries(const std::string& text, CommStrTable& out);

private:
    CommStr() = default;
    std::vector<std::unique_ptr<CommStrTable>> _tables = std::vector<std::unique_ptr<CommStrTable>>(kTables);
};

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

class CommStr : public engine::Node {
public:
    static constexpr int kTables = 12;
    using Table = std::vector<engine::RefPtr<CommString>>;

    // The tables, loaded from both files on first use.
    static CommStr* getCommStr();
    // Drops the tables; the next getCommStr loads the files again.
    static void removeCommStr();

    bool init() override;
    // Entry n (1-based; 0 counts as 1) of a table; empty, with a log line, when there is no such entry.
    std::string getStr(int n, int table) const;
    int getStrCount(int table) const;
    // The table, or null above 11 or when nothing was loaded into it.
    const Table* getArray(int table) const;
    // Loads one file into a table, creating the table when `array` is null; a missing file leaves it empty.
    void InitByType(int table, const std::string& fileName, Table* array = nullptr);
    // The scan of one file's text, exposed for the loader and its tests.
    static Table parse(const std::string& text);

private:
    CommStr() = default;
    std::vector<std::unique_ptr<Table>> _tables = std::vector<std::unique_ptr<Table>>(kTables);
};

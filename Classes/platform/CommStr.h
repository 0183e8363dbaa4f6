// The numbered text tables of the game: table 0 holds the interface texts ("setting.ini"), table 1 the
// robot names ("robotname.txt"). Entries are found by their 1-based position in the file; the number written
// before each text is kept but not used for lookup.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

// One entry of a table: the text and the number written before it.
struct CommString {
    std::string text;
    int key = 0;

    void setString(const std::string& value) { text = value; }
};

class CommStr : public engine::Node {
public:
    static constexpr int kTables = 12;

    // The tables, loaded from both files on first use.
    static CommStr* getCommStr();
    // Drops the tables; the next getCommStr loads the files again.
    static void removeCommStr();

    bool init() override;
    // Entry n (1-based; 0 counts as 1) of a table; empty, with a log line, when there is no such entry.
    std::string getStr(int n, int table) const;
    int getStrCount(int table) const;
    const std::vector<CommString>* getArray(int table) const;
    // Loads one file into a table; a missing file leaves the table empty.
    void InitByType(int table, const std::string& fileName);
    // The scan of one file's text, exposed for the loader and its tests.
    static std::vector<CommString> parse(const std::string& text);

private:
    CommStr() = default;
    std::vector<std::vector<CommString>> _tables = std::vector<std::vector<CommString>>(kTables);
};

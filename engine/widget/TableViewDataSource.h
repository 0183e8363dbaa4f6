// What a TableView asks of the object that owns its rows. Every call happens on the main thread while
// the table builds or lays out its visible cells.
#pragma once

#include <sys/types.h>

#include "engine/base/Geometry.h"

namespace engine {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    // The size of every cell, for tables whose cells are all alike.
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    // The size of one cell; by default the size of every cell.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    // The cell showing row `idx`: usually table->dequeueCell(), emptied and refilled, or a new cell.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

}  // namespace engine

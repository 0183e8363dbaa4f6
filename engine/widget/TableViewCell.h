// One row (or column) of a TableView. The table places the cell by its lower-left corner and gives it
// its index; a cell that scrolls out of view goes back to the table's free list, from which the data
// source takes it again (TableView::dequeueCell) instead of building a new one.
#pragma once

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    // Index of a cell not currently showing a row.
    static constexpr ssize_t kInvalidIndex = -1;

    ENGINE_CREATE_FUNC(TableViewCell)

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Called when the cell leaves the table's visible rows.
    void reset() { _idx = kInvalidIndex; }

protected:
    TableViewCell() = default;

private:
    ssize_t _idx = kInvalidIndex;
};

}  // namespace engine

// What a TableView tells the object that reacts to its cells. A press on a cell highlights it; the press
// turning into a drag unhighlights it; lifting the finger without a drag unhighlights it and then reports
// the touch.
#pragma once

namespace engine {

class TableView;
class TableViewCell;

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
};

}  // namespace engine

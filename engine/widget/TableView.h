// A scrolling list of cells shown through a window of `viewSize`: vertical (rows, filled from the top or
// from the bottom) or horizontal (columns, from the left). Only the cells that intersect the window exist
// as nodes; a cell that scrolls out goes to a free list for the data source to reuse through dequeueCell.
//
// The content offset is the position of the cell container inside the window, so scrolling a vertical
// top-down list towards its end makes the offset's y grow towards 0. A finger drags the content along the
// scroll axis; past either end it follows at half speed, and lifting the finger flings it on with the
// finger's speed, slowing down, and springs back inside the ends. Drawing is clipped to the window.
#pragma once

#include <map>
#include <sys/types.h>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/widget/TableViewCell.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class TableView : public Node {
public:
    enum class Direction { HORIZONTAL, VERTICAL };
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A vertical table filled from the bottom until told otherwise; call reloadData once set up.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    bool init(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(TableViewDelegate* delegate) { _delegate = delegate; }
    TableViewDelegate* getDelegate() const { return _delegate; }

    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // The node that holds the cells; its position is the content offset.
    Node* getContainer() const { return _container; }

    // Asks the data source again for the number and sizes of the cells and rebuilds the visible ones.
    // With `keepOffset` the list stays scrolled as far from its start as it was (within the new ends);
    // otherwise, and on the first load, it shows its start: the top row of a top-down list, else row 0.
    void reloadData(bool keepOffset = true);
    // A cell from the free list (the caller empties and refills it), or null when none is free.
    TableViewCell* dequeueCell();
    // The cell showing row `idx`, or null when that row is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    size_t getVisibleCellCount() const { return _cellsUsed.size(); }
    size_t getFreeCellCount() const { return _cellsFreed.size(); }

    Vec2 getContentOffset() const;
    // Stops any scrolling; `animated` slides there over a short time instead of jumping.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    // The ends of the offset: min shows the far end of the content, max (0, 0) its near end.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A finger is on the table / the finger has moved far enough to scroll / the content still moves.
    bool isDragging() const { return _touchId >= 0; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isScrolling() const { return _scrollMode != ScrollMode::None; }

    void onExit() override;
    void visit(DrawList& list, const AffineTransform& parentToScreen) override;

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

protected:
    TableView() = default;

private:
    enum class ScrollMode { None, Fling, Animate };
    struct Sample {
        int64_t timeUs;
        float position;  // along the scroll axis, in the table's space
    };

    bool isVertical() const { return _direction == Direction::VERTICAL; }
    // The component of a point or offset along the scroll axis.
    float axis(const Vec2& v) const { return isVertical() ? v.y : v.x; }
    Vec2 withAxis(const Vec2& v, float value) const { return isVertical() ? Vec2(v.x, value) : Vec2(value, v.y); }
    float viewExtent() const { return isVertical() ? _viewSize.height : _viewSize.width; }
    // The offset that shows the start of the list.
    Vec2 startOffset() const;

    void updateCellPositions();
    void updateContentSize();
    // Builds the cells that came into view and frees those that left it.
    void layoutVisibleCells();
    Vec2 cellPosition(ssize_t idx) const;
    // Index of the cell at a distance along the axis from the start of the list, clamped to the cells.
    ssize_t indexAtDistance(float distance) const;
    // The visible part of the list as distances from its start.
    void visibleDistances(float& from, float& to) const;
    void freeCell(TableViewCell* cell);
    TableViewCell* cellAtTouch(Touch* touch) const;
    void applyOffset(const Vec2& offset);
    void unhighlightTouchedCell();

    void startScrolling(ScrollMode mode);
    void stopScrolling();
    void stepScroll(float dt);
    void stepFling(float dt);
    float flingVelocity() const;
    bool isVisibleInTree() const;

    TableViewDataSource* _dataSource = nullptr;  // not owned
    TableViewDelegate* _delegate = nullptr;      // not owned
    Direction _direction = Direction::VERTICAL;
    VerticalFillOrder _fillOrder = VerticalFillOrder::BOTTOM_UP;
    Size _viewSize;
    Node* _container = nullptr;  // child
    bool _loaded = false;

    ssize_t _cellCount = 0;
    std::vector<float> _cellOffsets;            // start of each cell along the axis, then the total
    std::map<ssize_t, TableViewCell*> _cellsUsed;  // children of the container, by index
    std::vector<TableViewCell*> _cellsFreed;    // retained, not in the scene

    EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _touchEnabled = true;
    bool _bounceable = true;
    int _touchId = -1;
    bool _touchMoved = false;
    float _touchStart = 0.f;  // along the axis, in the table's space
    TableViewCell* _touchedCell = nullptr;  // highlighted, one of _cellsUsed
    std::vector<Sample> _samples;

    ScrollMode _scrollMode = ScrollMode::None;
    float _velocity = 0.f;  // points per second along the axis
    Vec2 _animateFrom;
    Vec2 _animateTo;
    float _animateDuration = 0.f;
    float _animateElapsed = 0.f;
};

}  // namespace engine

/*
 * Shows a long list through a window by keeping one array of distances from the list's start and
 * building cells just for the stretch in view. Reloads, drags, animations and flings all end in
 * applyOffset, which moves the container and then swaps cells between the used map and the free
 * list. A touch gathers timed samples while it drags; its end starts a scheduled step that coasts,
 * springs back from an overscroll and stops itself. Nothing is laid out until the first
 * reloadData, which measures the cells the other steps rely on.
 */
#include "engine/widget/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/DrawList.h"

namespace engine {

namespace {
// A press becomes a drag (and stops being a tap on its cell) once the finger has gone this far.
constexpr float kMoveThreshold = 7.f;
// Past either end the content follows the finger at this fraction of its movement...
constexpr float kOverscrollResistance = 0.5f;
// ...and never further out than this fraction of the window.
constexpr float kMaxOverscrollFraction = 0.5f;
// The fling speed is measured over the finger's last moves within this time.
constexpr int64_t kVelocityWindowUs = 100000;
constexpr float kMaxFlingSpeed = 6000.f;        // points per second
// Fraction of the fling speed left after one second of coasting.
constexpr float kDecelerationPerSecond = 0.05f;
// Below this speed a fling inside the ends stops.
constexpr float kMinFlingSpeed = 10.f;
// The spring that pulls an overscrolled list back; critically damped so that it settles without ringing.
constexpr float kSpringStiffness = 180.f;
// With unit mass, critical damping is twice the root of the stiffness, here about 26.8. Changing
// the stiffness keeps the spring free of ringing because this follows it.
const float kSpringDamping = 2.f * std::sqrt(kSpringStiffness);
// Close enough to an end to snap onto it.
constexpr float kSnapDistance = 0.5f;
// The spring is integrated in steps no longer than this, so that a long frame cannot make it overshoot.
constexpr float kMaxIntegrationStep = 1.f / 120.f;
constexpr float kDefaultAnimationSeconds = 0.15f;
const char* const kScrollKey = "TableView.scroll";
}  // namespace

// The table comes back autoreleased, so the caller has to add it to a parent or retain it before
// the pool drains.
TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    TableView* table = new (std::nothrow) TableView();
    if (table && table->init(dataSource, viewSize)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

// Asks the data source for nothing: _loaded is still false, so setViewSize just records the size
// and the cells wait for reloadData.
bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize) {
    _dataSource = dataSource;
    _container = Node::create();
    _container->setAnchorPoint(Vec2());
    addChild(_container);
    setAnchorPoint(Vec2());
    setViewSize(viewSize);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    // The handlers capture a bare `this`, so they may run only while the table is alive.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

TableView::~TableView() {
    // Only the free list holds references the table took itself, in freeCell. Cells in use belong
    // to the container as its children.
    for (TableViewCell* cell : _cellsFreed) cell->release();
}

// ---- Layout ---------------------------------------------------------------------------------------------

void TableView::setDirection(Direction direction) {
    if (_direction == direction) return;
    _direction = direction;
    // A distance scrolled along one axis means nothing on the other, so the list goes back to its
    // start.
    if (_loaded) reloadData(false);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_fillOrder == order) return;
    _fillOrder = order;
    // Top-down and bottom-up place row 0 at opposite ends of the content, so the cells are placed
    // anew from the start.
    if (_loaded) reloadData(false);
}

void TableView::setViewSize(const Size& size) {
    _viewSize = size;
    setContentSize(size);
    if (_loaded) reloadData(true);
}

// For a window 300 high and content 1000 high, y is -700. Content no larger than the window gives
// 0, so both ends coincide and there is nothing to scroll.
Vec2 TableView::minContainerOffset() const {
    const Size& content = _container->getContentSize();
    return Vec2(std::min(0.f, _viewSize.width - content.width), std::min(0.f, _viewSize.height - content.height));
}

Vec2 TableView::maxContainerOffset() const { return Vec2(); }

// Row 0 of a top-down list lies at the top of the content, so showing it means pushing the
// container down by the whole overflow, -700 in a 300 window over 1000 of content. In the other
// layouts row 0 sits at the container's origin.
Vec2 TableView::startOffset() const {
    if (isVertical() && _fillOrder == VerticalFillOrder::TOP_DOWN) return Vec2(0.f, minContainerOffset().y);
    return Vec2();
}

Vec2 TableView::getContentOffset() const { return _container->getPosition(); }

// The old cells reach the free list before the new layout asks for any, so the data source can
// reuse them at once. The highlight is taken back first, while the touched cell still has its
// index and its place in the scene.
void TableView::reloadData(bool keepOffset) {
    stopScrolling();
    unhighlightTouchedCell();
    // Distance scrolled from the start of the list, measured before the content changes size.
    Vec2 fromStart = getContentOffset() - startOffset();
    std::map<ssize_t, TableViewCell*> used;
    used.swap(_cellsUsed);
    for (auto& entry : used) freeCell(entry.second);

    updateCellPositions();
    updateContentSize();

    // Take a top-down list in a 300 window with content 1000 at offset -500: it is 200 from its
    // start at -700. If the content grows to 1200 the start becomes -900 and the offset -700,
    // still 200 from the top. If it shrinks to 400 the sum is 100, which the clamp brings to 0.
    Vec2 offset = startOffset();
    if (keepOffset && _loaded) {
        Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        offset = offset + fromStart;
        offset = Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
    }
    // Set after the test above, so that a first load shows the start, and before applyOffset,
    // because layoutVisibleCells does nothing until it is true.
    _loaded = true;
    applyOffset(offset);
}

// Builds running sums: heights 40, 60 and 50 give 0, 40, 100, 150. Negative sizes count as 0,
// which keeps the array in ascending order as the binary searches require. Without a data source
// it holds a single 0.
void TableView::updateCellPositions() {
    _cellCount = _dataSource ? std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(this)) : 0;
    _cellOffsets.assign(static_cast<size_t>(_cellCount) + 1, 0.f);
    float position = 0.f;
    for (ssize_t i = 0; i < _cellCount; ++i) {
        _cellOffsets[static_cast<size_t>(i)] = position;
        Size size = _dataSource->tableCellSizeForIndex(this, i);
        position += std::max(0.f, isVertical() ? size.height : size.width);
    }
    _cellOffsets[static_cast<size_t>(_cellCount)] = position;
}

void TableView::updateContentSize() {
    float total = _cellOffsets.empty() ? 0.f : _cellOffsets.back();
    // A list shorter than the window still fills it, so that a top-down list starts at the top.
    if (isVertical()) {
        _container->setContentSize(Size(_viewSize.width, std::max(total, _viewSize.height)));
    } else {
        _container->setContentSize(Size(std::max(total, _viewSize.width), _viewSize.height));
    }
}

// Gives the cell's lower-left corner in the container. In a top-down list that is the content
// height minus the cell's far end: with heights 40, 60 and 50 in content 150 high, cell 1 sits at
// 150 - 100 = 50. The extra total at the end of the array makes idx + 1 valid for the last cell.
Vec2 TableView::cellPosition(ssize_t idx) const {
    float start = _cellOffsets[static_cast<size_t>(idx)];
    if (!isVertical()) return Vec2(start, 0.f);
    if (_fillOrder == VerticalFillOrder::BOTTOM_UP) return Vec2(0.f, start);
    return Vec2(0.f, _container->getContentSize().height - _cellOffsets[static_cast<size_t>(idx) + 1]);
}

// With content 1000 and a window of 300, a top-down list at offset -700 shows 0 to 300, and at
// offset 0 shows 700 to 1000. In an overscroll the range reaches below 0 or beyond the content.
void TableView::visibleDistances(float& from, float& to) const {
    float offset = axis(getContentOffset());
    float extent = viewExtent();
    if (isVertical() && _fillOrder == VerticalFillOrder::TOP_DOWN) {
        float height = _container->getContentSize().height;
        from = height + offset - extent;
        to = height + offset;
    } else {
        from = -offset;
        to = -offset + extent;
    }
}

// Finds the first start beyond the distance and steps back one. With starts 0, 40, 100 and total
// 150, distance 39 gives cell 0 and 40 gives cell 1. The clamp turns distances outside the list
// into the first or last cell, and an empty list yields 0, so callers check for both beforehand.
ssize_t TableView::indexAtDistance(float distance) const {
    auto it = std::upper_bound(_cellOffsets.begin(), _cellOffsets.end(), distance);
    ssize_t idx = static_cast<ssize_t>(it - _cellOffsets.begin()) - 1;
    return std::clamp<ssize_t>(idx, 0, std::max<ssize_t>(0, _cellCount - 1));
}

// `first` counts the cells that end at or before `from`; `last` is the final cell that starts
// before `to`. With offsets 0, 40, 100, 150 and the window on 40 to 100, both are 1. An empty list
// keeps 0 and -1, which frees every used cell and builds none.
void TableView::layoutVisibleCells() {
    if (!_loaded || !_dataSource) return;
    ssize_t first = 0, last = -1;
    if (_cellCount > 0) {
        float from = 0.f, to = 0.f;
        visibleDistances(from, to);
        // Cells that only touch the window's edge are not in view.
        first = static_cast<ssize_t>(std::upper_bound(_cellOffsets.begin() + 1, _cellOffsets.end(), from) -
                                     (_cellOffsets.begin() + 1));
        last = static_cast<ssize_t>(std::lower_bound(_cellOffsets.begin(), _cellOffsets.end() - 1, to) -
                                    _cellOffsets.begin()) - 1;
    }
    // Cells that left are freed before new ones are requested, so a row scrolling in can reuse the
    // one that just scrolled out.
    for (auto it = _cellsUsed.begin(); it != _cellsUsed.end();) {
        if (it->first < first || it->first > last) {
            TableViewCell* cell = it->second;
            it = _cellsUsed.erase(it);
            freeCell(cell);
        } else {
            ++it;
        }
    }
    for (ssize_t idx = first; idx <= last; ++idx) {
        // A cell still in view needs no work: its place in the container does not depend on the
        // offset.
        if (_cellsUsed.count(idx)) continue;
        TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
        // A null cell leaves the row blank and unrecorded, so the next layout asks for it again.
        if (!cell) continue;
        cell->setIdx(idx);
        cell->setAnchorPoint(Vec2());
        cell->setPosition(cellPosition(idx));
        if (cell->getParent() != _container) {
            cell->removeFromParentAndCleanup(false);
            _container->addChild(cell);
        }
        _cellsUsed[idx] = cell;
    }
}

void TableView::freeCell(TableViewCell* cell) {
    // Done before reset, so the delegate still sees the index of the cell it unhighlights.
    if (cell == _touchedCell) unhighlightTouchedCell();
    // A data source may hand out the same cell twice; it is only freed once.
    if (std::find(_cellsFreed.begin(), _cellsFreed.end(), cell) == _cellsFreed.end()) {
        // Taken before the cell leaves its parent, whose reference may be the last one keeping it
        // alive.
        cell->retain();
        _cellsFreed.push_back(cell);
    }
    cell->reset();
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) return nullptr;
    TableViewCell* cell = _cellsFreed.back();
    _cellsFreed.pop_back();
    // The free list's reference goes to the pool, so the caller holds the cell until it is added.
    cell->autorelease();
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = _cellsUsed.find(idx);
    return it == _cellsUsed.end() ? nullptr : it->second;
}

// Moves the container and rebuilds the view in one go, since a move alone would leave blank rows
// at the edge. The offset is not limited here; callers clamp it where they need to.
void TableView::applyOffset(const Vec2& offset) {
    _container->setPosition(offset);
    layoutVisibleCells();
}

void TableView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kDefaultAnimationSeconds);
        return;
    }
    stopScrolling();
    applyOffset(offset);
}

// A duration of zero or less jumps, which also keeps stepScroll from dividing by zero. A call
// during a running animation starts from wherever that one has got to.
void TableView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    stopScrolling();
    if (seconds <= 0.f) {
        applyOffset(offset);
        return;
    }
    _animateFrom = getContentOffset();
    _animateTo = offset;
    _animateDuration = seconds;
    _animateElapsed = 0.f;
    startScrolling(ScrollMode::Animate);
}

// ---- Scrolling ------------------------------------------------------------------------------------------

void TableView::startScrolling(ScrollMode mode) {
    // Both kinds of scrolling share one scheduled callback, and stepScroll tells them apart by
    // this mode.
    _scrollMode = mode;
    schedule([this](float dt) { stepScroll(dt); }, kScrollKey);
}

void TableView::stopScrolling() {
    _scrollMode = ScrollMode::None;
    _velocity = 0.f;
    if (isScheduled(kScrollKey)) unschedule(kScrollKey);
}

void TableView::stepScroll(float dt) {
    if (_scrollMode == ScrollMode::Animate) {
        _animateElapsed += dt;
        float t = std::min(1.f, _animateElapsed / _animateDuration);
        // Half of the time covers three quarters of the way: 1 - 0.5 * 0.5 = 0.75.
        float eased = 1.f - (1.f - t) * (1.f - t);  // decelerates into the target
        if (t >= 1.f) {
            // Stopped before the last move, so that a scroll which the data source starts during
            // that layout is not cancelled. The exact target is applied, free of rounding from the
            // interpolation.
            stopScrolling();
            applyOffset(_animateTo);
        } else {
            applyOffset(_animateFrom + (_animateTo - _animateFrom) * eased);
        }
        return;
    }
    if (_scrollMode == ScrollMode::Fling) stepFling(dt);
}

// Integrates position and speed in local variables and applies the offset once per frame, so the
// cells are laid out once however many small steps the frame needs. A frame of 1/30 s takes about
// four.
void TableView::stepFling(float dt) {
    float lo = axis(minContainerOffset());
    float hi = axis(maxContainerOffset());
    float x = axis(getContentOffset());
    float v = _velocity;
    bool settled = false;
    for (float left = std::max(0.f, dt); left > 0.f && !settled; left -= kMaxIntegrationStep) {
        float h = std::min(left, kMaxIntegrationStep);
        // Signed distance outside the ends: negative below lo, positive above hi, 0 inside. It
        // decides between coasting and the spring.
        float over = x < lo ? x - lo : (x > hi ? x - hi : 0.f);
        if (over == 0.f) {
            // A power of the step length makes the slowdown independent of the frame rate: two
            // short steps leave the same speed as one of their combined length.
            v *= std::pow(kDecelerationPerSecond, h);
            x += v * h;
            // Without bouncing the end stops the list dead, and the zero speed settles it below.
            // With bouncing x may pass the end, and the spring takes over in the next step.
            if (!_bounceable && (x < lo || x > hi)) {
                x = std::clamp(x, lo, hi);
                v = 0.f;
            }
            settled = std::fabs(v) < kMinFlingSpeed && x >= lo && x <= hi;
        } else {
            // The new speed is used for the move in the same step, which keeps the spring stable.
            // From rest 10 points past an end, one step of 1/120 s gives a speed of -15 and a move
            // of -0.125.
            v += (-kSpringStiffness * over - kSpringDamping * v) * h;
            x += v * h;
            float nowOver = x < lo ? x - lo : (x > hi ? x - hi : 0.f);
            if (std::fabs(nowOver) < kSnapDistance && std::fabs(v) < kMinFlingSpeed * 4.f) {
                x = std::clamp(x, lo, hi);
                settled = true;
            }
        }
    }
    _velocity = v;
    applyOffset(withAxis(getContentOffset(), x));
    if (settled) stopScrolling();
}

// Averages the speed from the oldest sample inside the window to the newest. Samples at 0, 50 and
// 120 ms with positions 0, 20 and 90 skip the first one: 70 points in 0.07 s make 1000 points per
// second.
float TableView::flingVelocity() const {
    if (_samples.size() < 2) return 0.f;
    const Sample& last = _samples.back();
    // A finger that stopped before lifting throws nothing.
    if (Clock::nowUs() - last.timeUs > kVelocityWindowUs) return 0.f;
    const Sample* first = &_samples.back();
    for (auto it = _samples.rbegin(); it != _samples.rend(); ++it) {
        if (last.timeUs - it->timeUs > kVelocityWindowUs) break;
        first = &*it;
    }
    int64_t spanUs = last.timeUs - first->timeUs;
    // Zero when no other sample falls inside the window or the clock has not advanced between
    // them.
    if (spanUs <= 0) return 0.f;
    float speed = (last.position - first->position) / (static_cast<float>(spanUs) / 1e6f);
    return std::clamp(speed, -kMaxFlingSpeed, kMaxFlingSpeed);
}

// ---- Touches --------------------------------------------------------------------------------------------

void TableView::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (_touchListener) _touchListener->setEnabled(enabled);
    // Lets go of the finger in progress; its later events no longer match _touchId and are
    // ignored.
    if (!enabled && _touchId >= 0) {
        unhighlightTouchedCell();
        _touchId = -1;
        _touchMoved = false;
    }
}

bool TableView::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

TableViewCell* TableView::cellAtTouch(Touch* touch) const {
    if (_cellCount <= 0) return nullptr;
    Vec2 inContainer = _container->convertToNodeSpace(touch->getLocation());
    float c = axis(inContainer);
    float distance = (isVertical() && _fillOrder == VerticalFillOrder::TOP_DOWN)
                         ? _container->getContentSize().height - c
                         : c;
    // indexAtDistance would clamp a touch outside the rows onto the nearest one. With rows
    // totalling 150 in a 300 window, a touch 200 from the start is on empty space and must hit
    // nothing.
    if (distance < 0.f || distance >= _cellOffsets.back()) return nullptr;
    return cellAtIndex(indexAtDistance(distance));
}

// The field is cleared before the delegate is called, so a reload from inside that callback does
// not report the same cell twice.
void TableView::unhighlightTouchedCell() {
    TableViewCell* cell = _touchedCell;
    _touchedCell = nullptr;
    if (cell && _delegate) _delegate->tableCellUnhighlight(this, cell);
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    // One finger at a time: a second one is refused until the first has been let go.
    if (_touchId >= 0 || !_touchEnabled || !isVisibleInTree()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0.f, 0.f, _viewSize.width, _viewSize.height).containsPoint(local)) return false;

    // A finger on a moving list catches it.
    if (_scrollMode != ScrollMode::None) {
        _scrollMode = ScrollMode::None;
        _velocity = 0.f;
        unschedule(kScrollKey);
    }
    _touchId = touch->getId();
    _touchMoved = false;
    _touchStart = axis(local);
    _samples.clear();
    _samples.push_back(Sample{Clock::nowUs(), axis(local)});
    // The finger that caught a moving list can still tap the cell under it, as long as it does not
    // drag.
    _touchedCell = cellAtTouch(touch);
    if (_touchedCell && _delegate) _delegate->tableCellHighlight(this, _touchedCell);
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != _touchId) return;
    // Measured in the table's space, because the container moves along with the finger and would
    // hide the movement.
    float now = axis(convertToNodeSpace(touch->getLocation()));
    float previous = axis(convertToNodeSpace(touch->getPreviousLocation()));
    if (!_touchMoved) {
        // From a press at 100, a move to 105 does nothing and one to 107 starts the drag. Only
        // that last event's 2 points are applied, so the content does not jump by the distance
        // covered before.
        if (std::fabs(now - _touchStart) < kMoveThreshold) return;
        _touchMoved = true;
        unhighlightTouchedCell();
    }
    float delta = now - previous;
    float lo = axis(minContainerOffset());
    float hi = axis(maxContainerOffset());
    float x = axis(getContentOffset());
    float target = x + delta;
    if (!_bounceable) {
        target = std::clamp(target, lo, hi);
    } else if (target < lo || target > hi) {
        // With hi = 0 and x = -10, a move of 30 would reach 20, so half of it is applied and the
        // content stops at 5. In a 300 window it can be pulled at most 150 beyond an end.
        float limit = viewExtent() * kMaxOverscrollFraction;
        target = x + delta * kOverscrollResistance;
        target = std::clamp(target, lo - limit, hi + limit);
    }
    applyOffset(withAxis(getContentOffset(), target));

    int64_t nowUs = Clock::nowUs();
    _samples.push_back(Sample{nowUs, now});
    // Only the last moves count for the fling; older samples are dropped as they age.
    while (_samples.size() > 2 && nowUs - _samples.front().timeUs > kVelocityWindowUs * 2) _samples.erase(_samples.begin());
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != _touchId) return;
    // The delegate may drop the table in its callbacks, and the code after them still uses it.
    RefPtr<TableView> keepAlive(this);
    _touchId = -1;
    if (!_touchMoved) {
        TableViewCell* cell = _touchedCell;
        if (cell) {
            // Holds the cell through both callbacks even if the delegate reloads the table in the
            // first one.
            RefPtr<TableViewCell> keepCell(cell);
            unhighlightTouchedCell();
            if (_delegate) _delegate->tableCellTouched(this, cell);
        }
        // A tap may end on a list left overscrolled by an earlier offset; it goes back inside.
        _velocity = 0.f;
    } else {
        _velocity = flingVelocity();
    }
    _touchMoved = false;
    // Needed even at zero speed: an overscrolled list springs back, while one inside its ends
    // settles in the first step and stops.
    startScrolling(ScrollMode::Fling);
}

// Ends the touch without reporting a tap or throwing the list; an overscroll still springs back.
void TableView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() != _touchId) return;
    _touchId = -1;
    _touchMoved = false;
    unhighlightTouchedCell();
    _velocity = 0.f;
    startScrolling(ScrollMode::Fling);
}

void TableView::onExit() {
    // Forgets the finger, since otherwise onTouchBegan would refuse every touch once the table is
    // shown again.
    _touchId = -1;
    _touchMoved = false;
    unhighlightTouchedCell();
    Node::onExit();
}

// ---- Drawing --------------------------------------------------------------------------------------------

void TableView::visit(DrawList& list, const AffineTransform& parentToScreen) {
    // Returns before the clip is pushed, so pushes and pops stay paired.
    if (!_visible) return;
    AffineTransform toScreen = parentToScreen * getNodeToParentTransform();
    list.pushClip(toScreen.boundsOf(_viewSize));
    Node::visit(list, parentToScreen);
    list.popClip();
}

}  // namespace engine

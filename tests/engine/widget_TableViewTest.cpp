/*
 * Scrolls a table of equal cells in a 300 x 250 window and checks which rows exist, where they sit
 * and how drags, flings and reloads move them. Rows serves as both data source and delegate and
 * logs what the table asks for and reports. Tests adjust rows first if they need to, then call
 * makeTable, which builds the scene and loads the table. For the default 100 rows of height 100
 * the vertical offset runs from -9750 (first row at the top) to 0 (last row at the bottom), so
 * scrolling on through the list raises it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/TableView.h"

using namespace engine;
using testsupport::EngineTest;
using testsupport::TouchPhase;

namespace {

// Rows of one size; every cell carries a sprite so that it draws, and the calls are recorded.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Rows(ssize_t count, Size cellSize) : count(count), cellSize(cellSize) {}

    Size cellSizeForTable(TableView*) override { return cellSize; }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        // A cell that has left the window is taken first, and a new one is made only when none is
        // waiting; the reuse tests count on this.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            created.insert(cell);
        }
        // A reused cell still carries its previous picture, and without this the pictures would
        // pile up and spoil the quad count.
        cell->removeAllChildren();
        auto* picture = Sprite::createWithTexture(Texture2D::create(static_cast<int>(cellSize.width), 4));
        // Puts the picture's lower left corner on the cell's origin, so it lies along the bottom
        // edge of the row.
        picture->setAnchorPoint(Vec2());
        cell->addChild(picture);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        events.push_back("touched " + std::to_string(cell->getIdx()));
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override {
        events.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        events.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }

    ssize_t count;
    Size cellSize;
    std::vector<ssize_t> asked;
    std::set<TableViewCell*> created;
    std::vector<std::string> events;
};

// A 300 x 250 window at (100, 100) on the scene, over rows of 300 x 100.
class TableViewTest : public EngineTest {
protected:
    static constexpr float kX = 100.f, kY = 100.f, kWidth = 300.f, kHeight = 250.f;

    // Called by each test rather than from SetUp, so a test can change the row count or cell size
    // before the table first reads them.
    TableView* makeTable(TableView::Direction direction = TableView::Direction::VERTICAL) {
        scene = Scene::create();
        table = TableView::create(&rows, Size(kWidth, kHeight));
        table->setDirection(direction);
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        table->setDelegate(&rows);
        table->setPosition(Vec2(kX, kY));
        scene->addChild(table);
        harness->runScene(scene);
        table->reloadData();
        return table;
    }

    // The rows in view, in index order.
    std::vector<ssize_t> visibleRows() const {
        std::vector<ssize_t> shown;
        for (ssize_t i = 0; i < rows.count; ++i) {
            // The table returns a cell only for a row it currently shows, so asking for every
            // index yields the rows in view.
            if (table->cellAtIndex(i)) shown.push_back(i);
        }
        return shown;
    }

    // The window's world y of the top edge of a row in view.
    float rowTop(ssize_t idx) const {
        TableViewCell* cell = table->cellAtIndex(idx);
        return cell->convertToWorldSpace(Vec2(0.f, rows.cellSize.height)).y;
    }

    // Spreads the way evenly over the moves, the last of which lands on the end point. From y 150
    // to 300 in 3 moves it passes 200, 250 and 300 and then lifts at 300.
    void drag(Vec2 from, Vec2 to, int moves) {
        harness->touch(0, from, TouchPhase::Began);
        for (int i = 1; i <= moves; ++i) harness->touch(0, from + (to - from) * (float(i) / moves), TouchPhase::Moved);
        harness->touch(0, to, TouchPhase::Ended);
    }

    // The limits themselves count as inside, since a list at rest at its top or end sits exactly
    // on one.
    bool insideEnds() const {
        Vec2 offset = table->getContentOffset(), lo = table->minContainerOffset(), hi = table->maxContainerOffset();
        return offset.x >= lo.x && offset.x <= hi.x && offset.y >= lo.y && offset.y <= hi.y;
    }

    Rows rows{100, Size(300.f, 100.f)};
    Scene* scene = nullptr;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, ATopDownListShowsItsFirstRowsFromTheTop) {
    makeTable();
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(rows.created.size(), 3u) << "only the rows in view are built";
    EXPECT_FLOAT_EQ(rowTop(0), kY + kHeight);
    EXPECT_FLOAT_EQ(rowTop(1), kY + kHeight - 100.f);
    // For a top-down list the lowest offset is the start: 250 - 100 * 100 = -9750.
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
}

TEST_F(TableViewTest, AShortListStillStartsAtTheTop) {
    rows.count = 2;
    makeTable();
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{0, 1}));
    // Two rows fill only 200 of the 250, so they have to be lifted by 50 to start at the top edge.
    EXPECT_FLOAT_EQ(rowTop(0), kY + kHeight);
    EXPECT_EQ(table->minContainerOffset(), table->maxContainerOffset()) << "nothing to scroll";
}

TEST_F(TableViewTest, ScrollingReusesCellsAndBuildsEveryRowOnce) {
    makeTable();
    // Forgets rows 0 to 2, which makeTable already had built, so that the log covers only the
    // scroll.
    rows.asked.clear();
    Vec2 offset = table->getContentOffset();
    size_t mostShown = 0;
    while (offset.y < 0.f) {
        // Each move is less than a row, so no row can be jumped over, and the minimum stops the
        // list exactly at its end.
        offset.y = std::min(0.f, offset.y + 30.f);
        table->setContentOffset(offset);
        mostShown = std::max(mostShown, table->getVisibleCellCount());
        // A row is in view exactly when it overlaps the window.
        for (ssize_t i : visibleRows()) {
            float top = rowTop(i);
            // Both comparisons are strict: a row that only touches the window's edge is not in
            // view.
            EXPECT_GT(top, kY);
            EXPECT_LT(top - 100.f, kY + kHeight);
        }
    }
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{97, 98, 99}));
    // The window is 2.5 rows high and so can cut across four at most: scrolled by 60 it shows 60
    // to 310, which is rows 0 to 3.
    EXPECT_LE(mostShown, 4u);
    EXPECT_LE(rows.created.size(), 4u) << "cells that leave the window come back for new rows";
    std::vector<ssize_t> asked = rows.asked;
    // Sorting puts equal indices side by side, which std::unique needs to find them; it returns
    // the end only if there are none.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::unique(asked.begin(), asked.end()), asked.end()) << "no row is built twice in one pass";
    EXPECT_EQ(asked.front(), 3);
    EXPECT_EQ(asked.back(), 99);
}

TEST_F(TableViewTest, ADragMovesTheListAndATapTouchesTheRowUnderIt) {
    makeTable();
    Vec2 start = table->getContentOffset();
    drag(Vec2(250.f, 150.f), Vec2(250.f, 300.f), 3);
    harness->advance(3.f);
    // The finger moves up by 150, and the check leaves one unit of slack.
    EXPECT_GT(table->getContentOffset().y, start.y + 149.f) << "the list follows the finger and may coast on";
    EXPECT_TRUE(insideEnds());
    // The touch begins at y 150, which is 200 below the list's top and exactly on the line between
    // rows 1 and 2. 200 / 100 gives row 2, so the lower row is highlighted, then released once the
    // drag takes over.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"highlight 2", "unhighlight 2"}))
        << "a drag is not a touch on the row it started on";

    rows.events.clear();
    table->setContentOffset(start);
    harness->tap(Vec2(250.f, kY + kHeight - 150.f));  // the middle of row 1
    EXPECT_EQ(rows.events, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));

    rows.events.clear();
    // With the list at its top, row 2 spans world y 50 to 150, so its lower half hangs below the
    // window's edge at 100. A tap at 80 must still touch no row.
    harness->tap(Vec2(250.f, kY - 20.f));  // under the window, where row 3 exists but is not shown
    harness->tap(Vec2(kX + kWidth + 20.f, 200.f));
    EXPECT_TRUE(rows.events.empty());
}

TEST_F(TableViewTest, AFlingAlwaysComesToRestInsideTheEnds) {
    struct Case {
        const char* name;
        float startFromTop;  // how far the list is scrolled when the finger goes down
        float dy;            // finger movement, upwards positive
        int moves;
    };
    // A start of 0 is the top of the list and 9750 its end. A movement of 240 takes the finger
    // from 200 to 440, and -240 takes it to -40, both outside the window, so the drag must go on
    // there.
    const std::vector<Case> cases = {
        {"hard towards the end", 0.f, 240.f, 2},
        {"hard back past the start", 500.f, -240.f, 2},
        {"from the start, away from the list", 0.f, -200.f, 4},
        {"from the end, past it", 9750.f, 200.f, 4},
        {"slow in the middle", 3000.f, 40.f, 8},
    };
    makeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so each sets its own starting offset.
        table->setContentOffset(table->minContainerOffset() + Vec2(0.f, c.startFromTop));
        drag(Vec2(250.f, 200.f), Vec2(250.f, 200.f + c.dy), c.moves);
        harness->advance(6.f);
        EXPECT_FALSE(table->isScrolling());
        EXPECT_TRUE(insideEnds()) << table->getContentOffset().y;
        // The window always shows the rows its offset says.
        for (ssize_t i : visibleRows()) EXPECT_GT(rowTop(i), kY);
        EXPECT_FALSE(visibleRows().empty());
    }
}

TEST_F(TableViewTest, AFlingCoastsOnAndSlowsDown) {
    makeTable();
    // 3000 is far from both ends, so the slowing measured below is the coasting itself and not the
    // pull back from an end.
    table->setContentOffset(table->minContainerOffset() + Vec2(0.f, 3000.f));
    drag(Vec2(250.f, 150.f), Vec2(250.f, 270.f), 3);
    float released = table->getContentOffset().y;
    harness->step(4);
    float early = table->getContentOffset().y - released;
    harness->step(4);
    // Leaves only the distance of the second four steps, which must be shorter than that of the
    // first four.
    float later = table->getContentOffset().y - released - early;
    EXPECT_GT(early, 0.f);
    EXPECT_GT(later, 0.f);
    EXPECT_LT(later, early);
    harness->advance(6.f);
    EXPECT_FALSE(table->isScrolling());

    // A finger that stops before it lifts throws nothing.
    harness->touch(0, Vec2(250.f, 150.f), TouchPhase::Began);
    harness->touch(0, Vec2(250.f, 250.f), TouchPhase::Moved);
    // The pause before lifting has to use up the speed of the move; lifting at once would throw
    // the list.
    harness->advance(0.5f);
    harness->touch(0, Vec2(250.f, 250.f), TouchPhase::Ended);
    float stopped = table->getContentOffset().y;
    harness->advance(1.f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, stopped);
}

TEST_F(TableViewTest, ADragPastTheStartFollowsAtHalfSpeedAndSpringsBack) {
    makeTable();
    Vec2 top = table->getContentOffset();
    harness->touch(0, Vec2(250.f, 300.f), TouchPhase::Began);
    harness->touch(0, Vec2(250.f, 280.f), TouchPhase::Moved);
    harness->touch(0, Vec2(250.f, 180.f), TouchPhase::Moved);
    // The finger goes down by 20 and then 100, and the list follows by half of the 120, which is
    // 60 past its start.
    EXPECT_NEAR(table->getContentOffset().y, top.y - 60.f, 0.01f);
    // Waiting before the lift rules out a fling, so the return to the top is the spring alone.
    harness->advance(0.5f);
    harness->touch(0, Vec2(250.f, 180.f), TouchPhase::Ended);
    harness->advance(3.f);
    EXPECT_EQ(table->getContentOffset(), top);

    table->setBounceable(false);
    harness->touch(0, Vec2(250.f, 300.f), TouchPhase::Began);
    harness->touch(0, Vec2(250.f, 200.f), TouchPhase::Moved);
    EXPECT_EQ(table->getContentOffset(), top) << "without bouncing the list stops at its end";
    harness->touch(0, Vec2(250.f, 200.f), TouchPhase::Ended);
}

TEST_F(TableViewTest, ReloadKeepsOrResetsTheOffsetAsAsked) {
    makeTable();
    Vec2 scrolled = table->minContainerOffset() + Vec2(0.f, 1234.f);
    table->setContentOffset(scrolled);
    table->reloadData(true);
    EXPECT_EQ(table->getContentOffset(), scrolled);
    // The window shows 1234 to 1484 from the top, which cuts across rows 12, 13 and 14.
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{12, 13, 14}));

    // More rows: the list stays as far from its top as it was.
    rows.count = 120;
    table->reloadData(true);
    // The distance from the top is kept, not the raw offset: with 120 rows the lowest offset falls
    // to -11750, so the offset has to move from -8516 to -10516.
    EXPECT_FLOAT_EQ(table->getContentOffset().y - table->minContainerOffset().y, 1234.f);
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{12, 13, 14}));

    // Fewer rows than that: it stops at the new end.
    rows.count = 10;
    table->reloadData(true);
    // Ten rows can scroll by only 1000 - 250 = 750, so 1234 is cut back to the end, where rows 7
    // to 9 show.
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{7, 8, 9}));

    table->reloadData(false);
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_LE(rows.created.size(), 4u) << "reloading reuses the cells it had";

    rows.count = 0;
    table->reloadData(true);
    EXPECT_TRUE(visibleRows().empty());
    // With a count of 0 visibleRows has no index to ask about, so the table's own count is what
    // shows that the old cells are gone.
    EXPECT_EQ(table->getVisibleCellCount(), 0u);
}

TEST_F(TableViewTest, AnAnimatedOffsetArrivesAfterAShortSlide) {
    makeTable();
    Vec2 from = table->getContentOffset();
    Vec2 to = from + Vec2(0.f, 500.f);
    table->setContentOffset(to, true);
    // An animated change only starts here; the offset first moves with the next step and then
    // lands exactly on the target.
    EXPECT_EQ(table->getContentOffset(), from);
    harness->step(1);
    EXPECT_GT(table->getContentOffset().y, from.y);
    EXPECT_LT(table->getContentOffset().y, to.y);
    harness->advance(1.f);
    EXPECT_EQ(table->getContentOffset(), to);
    EXPECT_FALSE(table->isScrolling());
}

TEST_F(TableViewTest, AHorizontalListRunsFromTheLeft) {
    rows.cellSize = Size(120.f, 250.f);
    makeTable(TableView::Direction::HORIZONTAL);
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(table->cellAtIndex(1)->convertToWorldSpace(Vec2()).x, kX + 120.f);
    // A horizontal list starts at offset 0 and scrolls on towards negative x, with no shift to
    // line up its start.
    EXPECT_EQ(table->getContentOffset(), Vec2());
    harness->touch(0, Vec2(350.f, 200.f), TouchPhase::Began);
    harness->touch(0, Vec2(340.f, 200.f), TouchPhase::Moved);
    harness->touch(0, Vec2(190.f, 200.f), TouchPhase::Moved);
    // The whole way from 350 to 190 counts, including the first short move. The window then shows
    // 160 to 460, which cuts across cells 1, 2 and 3 of width 120.
    EXPECT_FLOAT_EQ(table->getContentOffset().x, -160.f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 0.f);
    EXPECT_EQ(visibleRows(), (std::vector<ssize_t>{1, 2, 3}));
    harness->touch(0, Vec2(190.f, 200.f), TouchPhase::Ended);
}

TEST_F(TableViewTest, DrawingIsClippedToTheWindow) {
    makeTable();
    harness->step();
    const DrawList& list = Director::getInstance()->getDrawList();
    ASSERT_FALSE(list.batches().empty());
    // The design's y grows upwards and the screen's downwards, so the window's upper edge, y 350,
    // becomes the clip's minY.
    Vec2 topLeft = Director::getInstance()->convertDesignToScreen(Vec2(kX, kY + kHeight));
    Vec2 bottomRight = Director::getInstance()->convertDesignToScreen(Vec2(kX + kWidth, kY));
    for (const DrawBatch& batch : list.batches()) {
        // The table is all the scene draws, so each batch must have a clip, and a negative index
        // must not reach the lookup below.
        ASSERT_GE(batch.clip, 0);
        const Rect& clip = list.clips()[static_cast<size_t>(batch.clip)];
        EXPECT_FLOAT_EQ(clip.minX(), topLeft.x);
        EXPECT_FLOAT_EQ(clip.minY(), topLeft.y);
        EXPECT_FLOAT_EQ(clip.maxX(), bottomRight.x);
        EXPECT_FLOAT_EQ(clip.maxY(), bottomRight.y);
    }
    size_t quads = 0;
    for (const DrawBatch& batch : list.batches()) quads += batch.quadCount;
    // Row 2's picture lies at world y 50 to 54, under the window's edge at 100. It still counts,
    // because clipping limits what is painted and leaves the quad in the list.
    EXPECT_EQ(quads, 3u) << "one picture per row in view";
}

}  // namespace

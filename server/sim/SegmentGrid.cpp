/*
 * Sorts body segments into one flat array ordered by cell, with a table of offsets that tells
 * visit where a cell's run starts and ends. Storing and asking use the same clamped row and
 * column, so a point outside the field is found again in the edge cell it was put in.
 */
#include "sim/SegmentGrid.h"

#include <algorithm>
#include <cmath>

namespace sim {

SegmentGrid::SegmentGrid(float width, float height, float cellSize)
    : _cellSize(cellSize),
      _columns(std::max(1, static_cast<int>(std::ceil(width / cellSize)))),
      _rows(std::max(1, static_cast<int>(std::ceil(height / cellSize)))),
      _start(static_cast<size_t>(_columns) * _rows + 1, 0) {}

int SegmentGrid::column(float x) const {
    if (!(x > 0.f)) return 0;  // NaN and negatives to the first column
    int c = static_cast<int>(x / _cellSize);
    return c >= _columns ? _columns - 1 : c;
}

int SegmentGrid::row(float y) const {
    if (!(y > 0.f)) return 0;
    int r = static_cast<int>(y / _cellSize);
    return r >= _rows ? _rows - 1 : r;
}

void SegmentGrid::begin() {
    _pending.clear();
    _late.clear();
}

void SegmentGrid::add(Vec2 p, int32_t slot, int32_t segment) {
    _pending.push_back(Entry{p, slot, segment});
}

void SegmentGrid::finish() {
    // Counting sort by cell: linear in cells plus segments, and it keeps insertion order within a cell.
    std::fill(_start.begin(), _start.end(), 0);
    for (const Entry& e : _pending) ++_start[cellOf(e.p) + 1];
    // The counts sit one place to the right, so summing makes _start[c] the number of entries
    // before cell c: counts 2, 0, 3 give 0, 2, 2, 5.
    for (size_t c = 1; c < _start.size(); ++c) _start[c] += _start[c - 1];
    _entries.resize(_pending.size());
    _fill.assign(_start.begin(), _start.end() - 1);
    for (const Entry& e : _pending) _entries[_fill[cellOf(e.p)]++] = e;
}

void SegmentGrid::addLate(Vec2 p, int32_t slot, int32_t segment) {
    _late.push_back(Entry{p, slot, segment});
}

}  // namespace sim

// Every body segment of every live snake, bucketed by square cells, rebuilt after each round of steps.
// Contacts, rocket hits, robots' lookouts and view culling ask it for the segments near a point, so their
// cost follows the snakes close by rather than every snake in the room.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/SimTypes.h"

namespace sim {

class SegmentGrid {
public:
    struct Entry {
        Vec2 p;
        int32_t slot = 0;     // the snake's place in the world's snake list
        int32_t segment = 0;  // 0 = head
    };

    // Cells of `cellSize` units over a field of width x height; points outside fall into the edge cells.
    SegmentGrid(float width, float height, float cellSize);

    // Rebuilding: begin, add every segment, finish. Between finish and the next begin the grid is read-only.
    void begin();
    void add(Vec2 p, int32_t slot, int32_t segment);
    void finish();
    // Adds one snake's segments to a finished grid (a snake born between rounds); slower than a rebuild.
    void addLate(Vec2 p, int32_t slot, int32_t segment);

    // Calls f(const Entry&) for every entry in the cells touching the rectangle centre +- reach; the caller
    // tests the exact distance. Entries come in cell order, within a cell in insertion order, then the
    // late ones.
    template <typename F>
    void visit(Vec2 centre, float reachX, float reachY, F&& f) const {
        int c0 = column(centre.x - reachX), c1 = column(centre.x + reachX);
        int r0 = row(centre.y - reachY), r1 = row(centre.y + reachY);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                int cell = r * _columns + c;
                for (int32_t i = _start[cell]; i < _start[cell + 1]; ++i) f(_entries[i]);
            }
        }
        for (const Entry& e : _late) {
            int r = row(e.p.y), c = column(e.p.x);
            if (r >= r0 && r <= r1 && c >= c0 && c <= c1) f(e);
        }
    }

private:
    int column(float x) const;
    int row(float y) const;
    int cellOf(Vec2 p) const { return row(p.y) * _columns + column(p.x); }

    float _cellSize;
    int _columns;
    int _rows;
    std::vector<Entry> _pending;   // added since begin, not yet sorted into cells
    std::vector<Entry> _entries;   // sorted by cell
    std::vector<int32_t> _start;   // _entries[_start[c] .. _start[c + 1]) lie in cell c
    std::vector<int32_t> _fill;    // scratch of finish, kept to spare an allocation per rebuild
    std::vector<Entry> _late;      // added after finish; few, scanned linearly
};

}  // namespace sim

// Who eats what this frame, found through a bucket grid over the food instead of testing every item
// against every head. The answer is the plain double loop's: an item goes to the first eater, in the
// eaters' order, whose head is within reach (squared distance <= squared reach, in the same float
// arithmetic), and the meals come out in item order.
//
// The grid is rebuilt from the positions on every call (one pass over the items), so it can never be out of
// date; its buffers are kept from call to call, so a steady field costs no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

class EatingGrid {
public:
    struct Eater {
        engine::Vec2 head;
        float reachSquared;
    };
    struct Meal {
        size_t item;   // index into the positions
        size_t eater;  // index into the eaters
    };

    // `fieldSize`: the square [0, fieldSize)² the grid covers (items outside it land in the edge cells);
    // `cellSize`: at least the largest reach, so that a head's reach spans at most 3 × 3 cells.
    EatingGrid(float fieldSize, float cellSize);

    // Makes room for a field of `items`, so that calls for up to that many allocate nothing.
    void reserve(size_t items);
    // Fills `meals` (cleared first) in increasing item order.
    void findMeals(const std::vector<engine::Vec2>& positions, const std::vector<Eater>& eaters,
                   std::vector<Meal>& meals);

private:
    int cellOf(float coordinate) const;

    float _cellSize;
    int _cells;                     // per side
    std::vector<uint32_t> _start;   // first slot of each cell in _items, then one past the last cell
    std::vector<uint32_t> _items;   // item indices grouped by cell, increasing within a cell
    std::vector<uint32_t> _cellOfItem;
    std::vector<int32_t> _eaterOf;  // per item: the eater that claimed it this call, or -1
};

#include "game/EatingGrid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kReachPadding = 1.f;
}  // namespace

EatingGrid::EatingGrid(float fieldSize, float cellSize)
    : _cellSize(cellSize), _cells(std::max(1, static_cast<int>(std::ceil(fieldSize / cellSize)))) {
    _start.assign(static_cast<size_t>(_cells * _cells) + 1, 0);
}

void EatingGrid::reserve(size_t items) {
    _cellOfItem.reserve(items);
    _items.reserve(items);
    if (_eaterOf.size() < items) _eaterOf.resize(items, -1);
}

// Clamped to the grid, and monotonic: an item within reach of a head always lies in a cell of the head's
// clamped range. Written so that NaN lands in cell 0 rather than in undefined behaviour.
int EatingGrid::cellOf(float coordinate) const {
    if (!(coordinate >= 0.f)) return 0;
    float cell = coordinate / _cellSize;
    if (cell >= static_cast<float>(_cells - 1)) return _cells - 1;
    return static_cast<int>(cell);
}

void EatingGrid::findMeals(const std::vector<engine::Vec2>& positions, const std::vector<Eater>& eaters,
                           std::vector<Meal>& meals) {
    meals.clear();
    const size_t count = positions.size();
    if (count == 0 || eaters.empty()) return;

    // Counting sort of the items into their cells; within a cell they stay in item order.
    std::fill(_start.begin(), _start.end(), 0u);
    _cellOfItem.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t cell = static_cast<uint32_t>(cellOf(positions[i].y) * _cells + cellOf(positions[i].x));
        _cellOfItem[i] = cell;
        ++_start[cell + 1];
    }
    for (size_t c = 1; c < _start.size(); ++c) _start[c] += _start[c - 1];
    _items.resize(count);
    for (size_t i = 0; i < count; ++i) _items[_start[_cellOfItem[i]]++] = static_cast<uint32_t>(i);
    // Each cell's counter now points at the next cell's first slot: shift back to the starts.
    for (size_t c = _start.size() - 1; c > 0; --c) _start[c] = _start[c - 1];
    _start[0] = 0;

    if (_eaterOf.size() < count) _eaterOf.resize(count, -1);
    // Eaters in their order: the first one to find an item is the first within reach.
    for (size_t e = 0; e < eaters.size(); ++e) {
        const Eater& eater = eaters[e];
        // Padded past the reach, so that no rounding of the square root can leave out a cell.
        const float reach = std::sqrt(eater.reachSquared) + kReachPadding;
        const int x0 = cellOf(eater.head.x - reach), x1 = cellOf(eater.head.x + reach);
        const int y0 = cellOf(eater.head.y - reach), y1 = cellOf(eater.head.y + reach);
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                const size_t cell = static_cast<size_t>(cy * _cells + cx);
                for (uint32_t slot = _start[cell]; slot < _start[cell + 1]; ++slot) {
                    const uint32_t item = _items[slot];
                    if (_eaterOf[item] >= 0) continue;
                    float dx = eater.head.x - positions[item].x;
                    float dy = eater.head.y - positions[item].y;
                    if (dx * dx + dy * dy <= eater.reachSquared) {
                        _eaterOf[item] = static_cast<int32_t>(e);
                        meals.push_back(Meal{item, e});
                    }
                }
            }
        }
    }
    for (const Meal& meal : meals) _eaterOf[meal.item] = -1;
    std::sort(meals.begin(), meals.end(), [](const Meal& a, const Meal& b) { return a.item < b.item; });
}

// The food lying on the field, plain items and power-ups, bucketed in 100 x 100 cells. Eating asks for the
// items within reach of a head; the robots read the cells' value sums (the food grid); refills and drops
// count plain items and power-ups apart.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sim/SimTypes.h"

namespace sim {

class FoodField {
public:
    static constexpr int kCellSize = 100;

    FoodField(float width, float height);

    // Adds an item with the next id (its id is written into `item`).
    const FoodItem& add(FoodItem item);
    bool remove(int32_t id);

    // Ids of the items within `reach` of `centre` (distance <= reach), in cell order.
    void within(Vec2 centre, float reach, std::vector<int32_t>& ids) const;
    // Items inside the rectangle centre +- half size.
    void inRect(Vec2 centre, float halfWidth, float halfHeight, std::vector<FoodItem>& out) const;
    const FoodItem* find(int32_t id) const;
    void all(std::vector<FoodItem>& out) const;

    // The robots' food grid: the value sum of cell [row][column] (row from y), folded the way the robots
    // expect it: a sum above 800 reads as (sum mod 1000) + 8.
    int gridValue(int row, int column) const {
        if (row < 0 || column < 0 || row >= _rows || column >= _columns) return 0;
        return _folded[static_cast<size_t>(row) * _columns + column];
    }
    int rows() const { return _rows; }
    int columns() const { return _columns; }

    int plainCount() const { return _plain; }
    int powerUpCount() const { return _powerUps; }
    int count() const { return _plain + _powerUps; }

private:
    // The cells, clipped to the field, that the rectangle centre +- half size touches (empty when outside).
    struct CellRange {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    };
    CellRange cellsAround(Vec2 centre, float halfWidth, float halfHeight) const;
    int cellOf(Vec2 p) const;
    void changeSum(int cell, int delta);

    int _columns;
    int _rows;
    std::vector<std::vector<FoodItem>> _cells;
    std::vector<int> _sums;
    std::vector<int> _folded;  // _sums as the robots read them, kept with every change: they read it a lot
    std::unordered_map<int32_t, int> _cellById;
    int32_t _nextId = 1;
    int _plain = 0;
    int _powerUps = 0;
};

}  // namespace sim

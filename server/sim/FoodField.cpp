/*
 * Keeps food items in per-cell vectors, so that a search visits only the cells its area touches. A
 * map from id to cell lets find() and remove() go straight to the right vector. add() and remove()
 * keep the vectors, the map, the value sums and the two counters in step, so a change to one of
 * these has to be made to all.
 */
#include "sim/FoodField.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr int kPowerUpThreshold = 4;  // a value above this is a power-up code
constexpr int kFoldAbove = 800;
constexpr int kFoldModulo = 1000;
constexpr int kFoldAdd = 8;
}  // namespace

// A width of 1000 gives 11 columns. The initialisers run in the order of declaration, so _columns
// and _rows must stay declared before the vectors, and _sums before _folded.
FoodField::FoodField(float width, float height)
    // One cell more than the field needs on each axis, so that an item on the far edge has a cell.
    : _columns(static_cast<int>(std::ceil(width / kCellSize)) + 1),
      _rows(static_cast<int>(std::ceil(height / kCellSize)) + 1),
      _cells(static_cast<size_t>(_columns) * _rows),
      _sums(static_cast<size_t>(_columns) * _rows, 0),
      _folded(_sums.size(), 0) {}

// Points off the field are filed in the nearest edge cell, so the index is always valid. With 11
// columns, (250, 130) is column 2 of row 1: cell 13.
int FoodField::cellOf(Vec2 p) const {
    int c = p.x > 0.f ? static_cast<int>(p.x) / kCellSize : 0;
    int r = p.y > 0.f ? static_cast<int>(p.y) / kCellSize : 0;
    c = std::min(c, _columns - 1);
    r = std::min(r, _rows - 1);
    return r * _columns + c;
}

// floor, unlike a plain cast, takes -0.5 to -1, so a rectangle wholly left of the field gets c1
// below c0 and the callers' loops do not run.
FoodField::CellRange FoodField::cellsAround(Vec2 centre, float halfWidth, float halfHeight) const {
    CellRange r;
    r.c0 = std::max(0, static_cast<int>(std::floor((centre.x - halfWidth) / kCellSize)));
    r.c1 = std::min(_columns - 1, static_cast<int>(std::floor((centre.x + halfWidth) / kCellSize)));
    r.r0 = std::max(0, static_cast<int>(std::floor((centre.y - halfHeight) / kCellSize)));
    r.r1 = std::min(_rows - 1, static_cast<int>(std::floor((centre.y + halfHeight) / kCellSize)));
    return r;
}

// The reference points into the cell's vector: use it before the next add or remove, which may
// move the items.
const FoodItem& FoodField::add(FoodItem item) {
    item.id = _nextId++;
    int cell = cellOf(item.point);
    _cellById[item.id] = cell;
    changeSum(cell, item.value);
    if (item.value > kPowerUpThreshold) ++_powerUps; else ++_plain;
    _cells[cell].push_back(item);
    return _cells[cell].back();
}

bool FoodField::remove(int32_t id) {
    auto it = _cellById.find(id);
    if (it == _cellById.end()) return false;
    std::vector<FoodItem>& cell = _cells[it->second];
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i].id != id) continue;
        // The value is read from the item, so the sum and the counter must be updated before the
        // erase.
        changeSum(it->second, -cell[i].value);
        if (cell[i].value > kPowerUpThreshold) --_powerUps; else --_plain;
        cell.erase(cell.begin() + static_cast<long>(i));  // keeps the cell's order, which ties rely on
        break;
    }
    _cellById.erase(it);
    return true;
}

// Appends to ids without clearing it. Squared distances are compared, which spares a square root
// per item.
void FoodField::within(Vec2 centre, float reach, std::vector<int32_t>& ids) const {
    CellRange cells = cellsAround(centre, reach, reach);
    float reach2 = reach * reach;
    for (int r = cells.r0; r <= cells.r1; ++r) {
        for (int c = cells.c0; c <= cells.c1; ++c) {
            for (const FoodItem& f : _cells[static_cast<size_t>(r) * _columns + c]) {
                float dx = f.point.x - centre.x, dy = f.point.y - centre.y;
                if (dx * dx + dy * dy <= reach2) ids.push_back(f.id);
            }
        }
    }
}

// Appends copies to out, items exactly on the border included.
void FoodField::inRect(Vec2 centre, float halfWidth, float halfHeight, std::vector<FoodItem>& out) const {
    CellRange cells = cellsAround(centre, halfWidth, halfHeight);
    for (int r = cells.r0; r <= cells.r1; ++r) {
        for (int c = cells.c0; c <= cells.c1; ++c) {
            for (const FoodItem& f : _cells[static_cast<size_t>(r) * _columns + c]) {
                if (std::fabs(f.point.x - centre.x) <= halfWidth && std::fabs(f.point.y - centre.y) <= halfHeight)
                    out.push_back(f);
            }
        }
    }
}

// The pointer is good only until its cell changes; null means the id is unknown.
const FoodItem* FoodField::find(int32_t id) const {
    auto it = _cellById.find(id);
    if (it == _cellById.end()) return nullptr;
    for (const FoodItem& f : _cells[it->second]) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

void FoodField::all(std::vector<FoodItem>& out) const {
    for (const auto& cell : _cells) out.insert(out.end(), cell.begin(), cell.end());
}

// The plain sum is kept beside the folded one because folding loses the thousands, so later
// changes could not be applied to it. 800 stays 800, 801 reads as 809 and 1250 as 258.
void FoodField::changeSum(int cell, int delta) {
    int sum = _sums[static_cast<size_t>(cell)] += delta;
    _folded[static_cast<size_t>(cell)] = sum > kFoldAbove ? sum % kFoldModulo + kFoldAdd : sum;
}

}  // namespace sim

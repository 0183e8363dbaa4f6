// The eating test through the grid against the plain double loop (every item offered to the eaters in
// order, the first within reach takes it): random fields of many shapes, items on cell borders, exactly at
// the reach, past the field's edges, and heads crowded together.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/EatingGrid.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"

using engine::Vec2;

namespace {

// The reference that the grid is judged by. Items form the outer loop, so meals come out in
// ascending item order, and the break gives each item to one eater at most; an item beyond every
// reach yields no meal.
std::vector<EatingGrid::Meal> doubleLoop(const std::vector<Vec2>& items, const std::vector<EatingGrid::Eater>& eaters) {
    std::vector<EatingGrid::Meal> meals;
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t e = 0; e < eaters.size(); ++e) {
            float dx = eaters[e].head.x - items[i].x;
            float dy = eaters[e].head.y - items[i].y;
            // Squared distances are compared and equality counts, so an item exactly at the reach
            // is eaten: with a reach of 5, an offset of (3, 4) gives 25 <= 25 and passes.
            if (dx * dx + dy * dy <= eaters[e].reachSquared) {
                meals.push_back({i, e});
                break;
            }
        }
    }
    return meals;
}

void expectSameMeals(const std::vector<EatingGrid::Meal>& expected, const std::vector<EatingGrid::Meal>& actual,
                     int field) {
    // A fatal check leaves only this helper, so the loop below never indexes past a shorter list,
    // while the calling test carries on with its next field.
    ASSERT_EQ(expected.size(), actual.size()) << "field " << field;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(expected[k].item, actual[k].item) << "field " << field << ", meal " << k;
        EXPECT_EQ(expected[k].eater, actual[k].eater) << "field " << field << ", meal " << k;
    }
}

EatingGrid makeGrid() { return EatingGrid(SingleMap::kFieldSize, SingleFood::kEatingCellSize); }

TEST(EatingGridTest, RandomFieldsGiveTheDoubleLoopsEatersInItemOrder) {
    // The fixed seed lets a failing field number be reproduced with the same standard library;
    // adding or reordering draws changes the fields that follow.
    std::mt19937 random(13);
    EatingGrid grid = makeGrid();  // one grid for every field: its kept buffers must not leak between calls
    std::vector<EatingGrid::Meal> meals;
    size_t totalMeals = 0;
    for (int field = 0; field < 300; ++field) {
        std::uniform_int_distribution<int> itemCount(0, 4000), eaterCount(0, 120);
        // Extends 30 units beyond both edges, so heads and items also land outside the field, some
        // at negative coordinates.
        std::uniform_real_distribution<float> anywhere(-30.f, SingleMap::kFieldSize + 30.f);
        std::uniform_real_distribution<float> near(-130.f, 130.f);
        std::bernoulli_distribution magnet(0.3), crowded(0.5);
        std::vector<EatingGrid::Eater> eaters(static_cast<size_t>(eaterCount(random)));
        for (auto& eater : eaters) {
            float reach = magnet(random) ? SingleFood::kMagnetReach : SingleFood::kEatReach;
            eater.head = Vec2(anywhere(random), anywhere(random));
            eater.reachSquared = reach * reach;
        }
        // Heads close together, so that contested items are common.
        for (size_t e = 1; e < eaters.size(); ++e)
            if (crowded(random)) eaters[e].head = eaters[e - 1].head + Vec2(near(random) * 0.5f, near(random) * 0.5f);
        std::vector<Vec2> items(static_cast<size_t>(itemCount(random)));
        for (size_t i = 0; i < items.size(); ++i) {
            // Every third item is put within 130 units per axis of a head, which raises the share
            // of items in reach. The empty check also keeps the modulo below from dividing by
            // zero.
            if (!eaters.empty() && i % 3 == 0) {
                const Vec2& head = eaters[i % eaters.size()].head;
                items[i] = head + Vec2(near(random), near(random));
            } else {
                items[i] = Vec2(anywhere(random), anywhere(random));
            }
        }
        // The vector still holds the previous field's meals here; any left in it would show up as
        // a wrong size.
        grid.findMeals(items, eaters, meals);
        std::vector<EatingGrid::Meal> expected = doubleLoop(items, eaters);
        expectSameMeals(expected, meals, field);
        totalMeals += expected.size();
    }
    // Two empty lists compare equal, so fields where nothing was in reach would pass every
    // comparison above; this total rules that out.
    EXPECT_GT(totalMeals, 10000u) << "the fields must actually feed the eaters";
}

TEST(EatingGridTest, EdgeCasesMatchTheDoubleLoop) {
    const float reach = SingleFood::kEatReach, magnet = SingleFood::kMagnetReach;
    const float cell = SingleFood::kEatingCellSize;
    struct Case {
        const char* name;
        std::vector<Vec2> items;
        std::vector<EatingGrid::Eater> eaters;
    };
    const Vec2 head(2 * cell, 2 * cell);  // on a corner of four cells
    // The contested case has to stay at index 3, because the end of the test runs it again by that
    // index.
    const std::vector<Case> cases = {
        {"exactly at the reach on each axis",
         {head + Vec2(reach, 0), head + Vec2(-reach, 0), head + Vec2(0, reach), head + Vec2(0, -reach)},
         {{head, reach * reach}}},
        {"just past the reach", {head + Vec2(reach + 0.01f, 0), head + Vec2(0, -reach - 0.01f)}, {{head, reach * reach}}},
        {"the magnet reaches two cells over",
         {head + Vec2(magnet, 0), head + Vec2(-magnet * 0.7f, -magnet * 0.7f)},
         {{head, magnet * magnet}}},
        {"contested: the first eater in order wins, even when farther",
         {head, head + Vec2(30, 0)},
         {{head + Vec2(50, 0), reach * reach}, {head, reach * reach}}},
        {"past the field's edges",
         {Vec2(-9, -9), Vec2(SingleMap::kFieldSize + 9, SingleMap::kFieldSize + 9), Vec2(-9, 1600)},
         {{Vec2(17, 17), reach * reach},
          {Vec2(SingleMap::kFieldSize - 17, SingleMap::kFieldSize - 17), reach * reach},
          {Vec2(40, 1600), reach * reach}}},
        {"a head outside the field", {Vec2(5, 5), Vec2(60, 60)}, {{Vec2(-20, -20), magnet * magnet}}},
        {"no eaters", {head}, {}},
        {"no items", {}, {{head, reach * reach}}},
    };
    // Both are shared by all cases, so the one without eaters also checks that the meals of the
    // case before it are dropped.
    EatingGrid grid = makeGrid();
    std::vector<EatingGrid::Meal> meals;
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        grid.findMeals(cases[c].items, cases[c].eaters, meals);
        expectSameMeals(doubleLoop(cases[c].items, cases[c].eaters), meals, static_cast<int>(c));
    }
    // The contested case, spelled out: both items go to eater 0.
    grid.findMeals(cases[3].items, cases[3].eaters, meals);
    // Item 0 lies on eater 1 and 50 units from eater 0; item 1 is 20 from eater 0 and 30 from
    // eater 1. Fixed expectations catch an ordering mistake that doubleLoop might share.
    ASSERT_EQ(meals.size(), 2u);
    EXPECT_EQ(meals[0].eater, 0u);
    EXPECT_EQ(meals[1].eater, 0u);
}

}  // namespace

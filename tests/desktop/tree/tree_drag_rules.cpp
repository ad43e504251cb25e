#include "tree/TreeDragRules.h"

#include <gtest/gtest.h>

namespace {

TreeDragFacts Facts(bool sameParent, bool allCells, bool targetIsCell, bool accepts, int half)
{
    TreeDragFacts f;
    f.count = 1;
    f.sameParent = sameParent;
    f.allCells = allCells;
    f.sameDatabase = true;
    f.targetIsCell = targetIsCell;
    f.targetAccepts = accepts;
    f.half = half;
    return f;
}

TEST(TreeDragEffect, EffectRules)
{
    struct Case
    {
        const char* what;
        TreeDragFacts facts;
        int effect;
    };
    TreeDragFacts none = Facts(true, true, true, false, 1);
    none.count = 0;
    TreeDragFacts itself = Facts(true, true, true, true, 1);
    itself.singleOverItself = true;
    TreeDragFacts root = Facts(false, false, false, true, 1);
    root.singleIsRoot = true;
    TreeDragFacts ctrlRefused = Facts(false, false, false, false, 1);
    ctrlRefused.ctrl = true;
    TreeDragFacts ctrl = Facts(false, false, false, true, -1);
    ctrl.ctrl = true;
    TreeDragFacts shift = Facts(false, false, false, true, 1);
    shift.shift = true;
    TreeDragFacts shiftRefused = Facts(true, true, true, false, 1);
    shiftRefused.shift = true;
    TreeDragFacts otherDb = Facts(true, true, true, true, 1);
    otherDb.sameDatabase = false;
    TreeDragFacts otherDbRefused = otherDb;
    otherDbRefused.targetAccepts = false;
    TreeDragFacts notShown = Facts(true, false, false, true, 0);

    const Case cases[] = {
        {"nothing dragged", none, 0},
        {"one item over itself", itself, 0},
        {"the root alone", root, 0},
        {"cell over the upper half of a sibling cell", Facts(true, true, true, false, 1), 8},
        {"cell over the lower half of a sibling cell", Facts(true, true, true, false, -1), 16},
        {"branch over the upper half of an accepting sibling", Facts(true, false, false, true, 1), 1},
        {"branch over the lower half of a sibling", Facts(true, false, false, true, -1), 16},
        {"branch over the upper half of a refusing sibling", Facts(true, false, false, false, 1), 8},
        {"sibling row not shown", notShown, 16},
        {"other parent, upper half", Facts(false, false, false, true, 1), 1},
        {"other parent, lower half", Facts(false, false, false, true, -1), 2},
        {"other parent, target refuses", Facts(false, true, false, false, 1), 0},
        {"Ctrl forces copy", ctrl, 1},
        {"Ctrl where the target refuses", ctrlRefused, 0},
        {"Shift forces move", shift, 2},
        {"Shift where the target refuses", shiftRefused, 0},
        {"siblings of another database", otherDb, 1},
        {"siblings of another database, refused", otherDbRefused, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeDragEffect(c.facts), c.effect) << c.what;
}

TEST(TreeDragEffect, RowHalves)
{
    EXPECT_EQ(RowHalf(0, 0, 18), 1);
    EXPECT_EQ(RowHalf(8, 0, 18), 1);
    EXPECT_EQ(RowHalf(9, 0, 18), -1);
    EXPECT_EQ(RowHalf(17, 0, 18), -1);
}

TEST(TreeDragHover, ScrollsInTheBandsAboutEvery60Ms)
{
    TreeDragHover hover;
    hover.Reset(0);
    const int height = 400; // bands of 20 pixels
    const int a = 0;
    EXPECT_EQ(hover.Step({10, 395}, 0, height, &a, nullptr), TreeDragHover::None); // moved
    EXPECT_EQ(hover.Step({10, 395}, 60, height, &a, nullptr), TreeDragHover::None);
    EXPECT_EQ(hover.Step({10, 395}, 61, height, &a, nullptr), TreeDragHover::ScrollDown);
    EXPECT_EQ(hover.Step({10, 395}, 100, height, &a, nullptr), TreeDragHover::None);
    EXPECT_EQ(hover.Step({10, 395}, 122, height, &a, nullptr), TreeDragHover::ScrollDown);
    EXPECT_EQ(hover.Step({10, 5}, 200, height, &a, nullptr), TreeDragHover::None); // moved
    EXPECT_EQ(hover.Step({10, 5}, 261, height, &a, nullptr), TreeDragHover::ScrollUp);
    // 20 is the first row below the top band.
    EXPECT_EQ(hover.Step({10, 20}, 300, height, &a, nullptr), TreeDragHover::None);
    EXPECT_EQ(hover.Step({10, 20}, 400, height, &a, nullptr), TreeDragHover::None);
}

TEST(TreeDragHover, ExpandsOnceAfterResting1100Ms)
{
    TreeDragHover hover;
    hover.Reset(0);
    const int branch = 0, other = 0, first = 0;
    EXPECT_EQ(hover.Step({50, 200}, 0, 400, &branch, &first), TreeDragHover::None);
    EXPECT_EQ(hover.Step({50, 200}, 1100, 400, &branch, &first), TreeDragHover::None);
    EXPECT_EQ(hover.Step({50, 200}, 1101, 400, &branch, &first), TreeDragHover::Expand);
    EXPECT_EQ(hover.expandedLast, &branch);
    // Resting on the same item does not expand it again.
    EXPECT_EQ(hover.Step({50, 200}, 5000, 400, &branch, &first), TreeDragHover::None);
    // Another item expands after its own rest.
    EXPECT_EQ(hover.Step({50, 240}, 5001, 400, &other, &first), TreeDragHover::None);
    EXPECT_EQ(hover.Step({50, 240}, 6200, 400, &other, &first), TreeDragHover::Expand);
    // The first dragged item is never expanded by hovering.
    EXPECT_EQ(hover.Step({50, 280}, 6300, 400, &first, &first), TreeDragHover::None);
    EXPECT_EQ(hover.Step({50, 280}, 9000, 400, &first, &first), TreeDragHover::None);
    // A new drag forgets the item expanded last.
    hover.Reset(10000);
    EXPECT_EQ(hover.expandedLast, nullptr);
    EXPECT_EQ(hover.Step({50, 200}, 10000, 400, &branch, &first), TreeDragHover::None);
    EXPECT_EQ(hover.Step({50, 200}, 11101, 400, &branch, &first), TreeDragHover::Expand);
}

} // namespace

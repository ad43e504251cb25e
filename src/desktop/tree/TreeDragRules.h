#pragma once

#include <QPoint>

#include <cstdint>

// What the drop effect of dragged tree items over a row depends on.
struct TreeDragFacts
{
    int count = 0;
    bool singleOverItself = false; // one item, dragged over its own row
    bool singleIsRoot = false;     // one item without a parent
    bool sameParent = false;       // every item has the target's parent, and it exists
    bool allCells = false;         // every item is a data cell
    bool sameDatabase = false;     // every item belongs to the target's database
    bool targetIsCell = false;
    bool targetAccepts = false;    // the target can take the items as children
    int half = 0;                  // +1 upper half of the row, -1 lower half, 0 row not shown
    bool ctrl = false;
    bool shift = false;
};

// 0 none, 1 copy, 2 move, 8 insert before, 16 insert after.
int TreeDragEffect(const TreeDragFacts& facts);

// +1 above the middle of the row, -1 at or below it; top and bottom in the
// row rectangle's coordinates.
int RowHalf(int y, int top, int bottom);

// Automatic scrolling and expanding while tree items are dragged, on a
// monotonic clock in milliseconds.
struct TreeDragHover
{
    enum Action { None, ScrollUp, ScrollDown, Expand };

    static constexpr std::int64_t kScrollPeriod = 60;
    static constexpr std::int64_t kRestBeforeExpand = 1100;

    // Forgets the item expanded last (a new drag).
    void Reset(std::int64_t now);
    // One mouse move at point over target (clientHeight: the tree's height).
    // Expand asks the caller to expand target when it has collapsed children.
    Action Step(const QPoint& point, std::int64_t now, int clientHeight, const void* target, const void* firstDragged);

    QPoint last{-1, -1};
    std::int64_t scrollTime = 0;
    std::int64_t restTime = 0;
    const void* expandedLast = nullptr;
};

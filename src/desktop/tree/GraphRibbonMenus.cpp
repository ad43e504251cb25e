/*
 * Maps cursor types to ribbon commands and images through one constant table, indexed by the type.
 */
#include "tree/GraphRibbonMenus.h"

namespace GraphRibbonMenus {

namespace {

struct CursorRow
{
    int command;
    int image;
};

// By cursor type: None, Single, Harmonic, Sideband, Delta RMS, Delta Max,
// Band, Periodic, Delta 0-P, Delta P-P.
constexpr CursorRow kCursorRows[] = {
    {33555, 0}, {33556, 1}, {33579, 8}, {33572, 9}, {33574, 4},
    {33576, 5}, {33578, 19}, {33697, 9}, {33700, 6}, {33701, 7},
};
// Taken from the table, so an added row widens both range checks.
constexpr int kCursorTypes = int(sizeof(kCursorRows) / sizeof(kCursorRows[0]));

} // namespace

int CursorCommand(int cursorType)
{
    return cursorType >= 0 && cursorType < kCursorTypes ? kCursorRows[cursorType].command : 0;
}

std::vector<GraphRibbonEntry> CursorItems(const std::vector<GraphRibbonEntry>& cursors)
{
    std::vector<GraphRibbonEntry> items;
    for (const GraphRibbonEntry& cursor : cursors) {
        // Types -1 and 10 are both dropped; the rest keep the window's order.
        if (cursor.value < 0 || cursor.value >= kCursorTypes)
            continue;
        GraphRibbonEntry item;
        item.text = cursor.text;
        item.value = cursor.value;
        item.commandId = kCursorRows[cursor.value].command;
        item.image = kCursorRows[cursor.value].image;
        items.push_back(item);
    }
    return items;
}

} // namespace GraphRibbonMenus
